/*
 * Shrinks pictures to JPEG data for sending. A picture that is too wide is scaled down first, then
 * jpegUnder lowers the quality step by step until the data fits a byte limit or the quality floor
 * is passed. Ordinary sending and circle posts use different width and byte limits.
 */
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
    // Example: a picture 1200 wide by 800 high gives f = 0.5 and a 600 by 400 picture. A picture
    // 600 wide or less is encoded as it is.
    if (static_cast<float>(size.width) > kMaxWidth) {
        const double f = kMaxWidth / size.width;
        picture = ImageHelpers::scaleToSize(*image, {size.width * f, size.height * f});
    }
    return jpegUnder(*picture, kPictureFirstQuality, kMaxBytes);
}

foundation::Data PictureCompression::jpegUnder(const graphics::Image& image, double firstQuality,
                                               std::size_t maxBytes, double* usedQuality) {
    double quality = firstQuality;
    // A failed encoding reads as empty data, whose size of zero ends the loop at once.
    foundation::Data jpeg = image.jpegData(quality).valueOr({});
    while (jpeg.size() > maxBytes && quality > kPictureLowestQuality) {
        quality -= kPictureQualityStep;
        jpeg = image.jpegData(quality).valueOr({});
    }
    if (usedQuality) *usedQuality = quality;
    return jpeg;
}

foundation::Data PictureCompression::jpegForCircle(const graphics::Image& image, double* usedQuality) {
    const graphics::Size size = image.size();
    if (static_cast<float>(size.width) > kCircleMaxWidth) {
        // Half of the 1024-wide size: 512 wide, the aspect kept.
        const double f = kCircleMaxWidth / size.width;
        const auto scaled = ImageHelpers::scaleToSize(image, {f * size.width * 0.5, f * size.height * 0.5});
        // If scaling gives nothing, the unscaled picture is encoded instead.
        if (scaled) return jpegUnder(*scaled, kPictureFirstQuality, kCircleMaxBytes, usedQuality);
    }
    return jpegUnder(image, kPictureFirstQuality, kCircleMaxBytes, usedQuality);
}

} // namespace school
