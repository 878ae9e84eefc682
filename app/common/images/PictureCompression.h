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

    // JPEG from firstQuality down in steps of 0.1 while the data is over maxBytes and the
    // quality last used is above 0.2 (0.9 less seven steps is a hair above it, so about 0.1
    // comes last); the last one made, whatever its length. usedQuality, when given, gets the
    // quality of the data returned.
    static foundation::Data jpegUnder(const graphics::Image& image, double firstQuality, std::size_t maxBytes,
                                      double* usedQuality = nullptr);

    // A circle post's picture: wider than 1024 points scaled to 512 wide (height in
    // proportion), then from quality 0.9 while over 209715 bytes.
    static constexpr double kCircleMaxWidth = 1024;
    static constexpr std::size_t kCircleMaxBytes = 209715;
    static foundation::Data jpegForCircle(const graphics::Image& image, double* usedQuality = nullptr);
};

} // namespace school
