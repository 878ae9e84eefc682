#pragma once

#include "platform/core/Result.h"

#include <string>

namespace standin {

class Store;

// The valid activation codes as QR pictures, for a person to hold in front of the client's
// camera: "codes/<code>.png" in the data folder, each holding the text a scan reads
// ("<type>:<code>": 1 a parent's code, 4 a student's own). Written anew at each start.
class CodePictures {
public:
    static std::string folder(const Store& store);
    static core::Status write(Store& store);
};

} // namespace standin
