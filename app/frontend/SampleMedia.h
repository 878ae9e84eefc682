#pragma once

#include "platform/core/Result.h"

#include <string>
#include <vector>

namespace school {

// On a first start the photo album and the camera's folder are made and given the sample
// pictures, so that a newcomer can pick a picture or take a photo at once. A folder that
// exists is left as it is: one the user emptied stays empty.
core::Status seedMediaFolders(const std::string& samplesFolder, const std::vector<std::string>& folders);

} // namespace school
