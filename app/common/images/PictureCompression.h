#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>

namespace graphics {
class Image;
}

namespace school {

// A picture made small enough to send: at most 600 points wide (height in proportion), then
// JPEG from quality 0.9 down in steps of 0.1 while it is over 150000 bytes, to about 0.1 at
// the lowest; the last one made is used, whatever its length. Nothing for no picture.
class PictureCompression {
public:
    PictureCompression() = delete;

    static constexpr double kMaxWidth = 600;
    static constexpr std::size_t kMaxBytes = 150000;

    static foundation::Data jpegForSending(const std::shared_ptr<graphics::Image>& image);
};

} // namespace school
