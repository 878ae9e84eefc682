#include "common/images/PictureCompression.h"

#include "common/widgets/GraphicsHelpers.h"
#include "platform/graphics/Image.h"

namespace school {

namespace {
constexpr double kPictureFirstQuality = 0.9;
constexpr double kPictureQualityStep = 0.1;
constexpr double kPictureLowestQuality = 0.2;
} // namespace

foundation::Data PictureCompression::jpegForSending(const std::shared_ptr<graphics::Image>& image) {
    if (!image) return {};
    std::shared_ptr<graphics::Image> picture = image;
    const graphics::Size size = image->size();
    if (static_cast<float>(size.width) > kMaxWidth) {
        const double f = kMaxWidth / size.width;
        picture = ImageHelpers::scaleToSize(*image, {size.width * f, size.height * f});
    }
    double quality = kPictureFirstQuality;
    foundation::Data jpeg = picture->jpegData(quality).valueOr({});
    // 0.9 down to 0.2 and, as 0.9 less seven steps is still a hair above 0.2, one more
    // (about 0.1): the last one made goes, whatever its length.
    while (jpeg.size() > kMaxBytes) {
        quality -= kPictureQualityStep;
        jpeg = picture->jpegData(quality).valueOr({});
        if (!(quality > kPictureLowestQuality)) break;
    }
    return jpeg;
}

} // namespace school
