/*
 * Picture, font and colour helpers built on the platform's Image, Font and Color. They fill,
 * rescale or make pictures stretchable, encode a JPEG whose quality drops until the data fits the
 * post limit, and parse hex colours.
 */
#include "common/widgets/GraphicsHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace school {

using graphics::Color;
using graphics::Image;
using graphics::Size;

std::shared_ptr<Image> ImageHelpers::imageWithColor(const Color& color, Size size) {
    // Sizes round up to whole pixels and never fall below one, so a 0.4 by 0 size gives a 1 by 1
    // picture.
    const int w = std::max(1, static_cast<int>(std::ceil(size.width)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.height)));
    return Image::create(w, h, 1.0, color);
}

std::shared_ptr<Image> ImageHelpers::scaleToSize(const Image& image, Size size) {
    return redrawn(image, size, 1.0);
}

std::shared_ptr<Image> ImageHelpers::redrawn(const Image& image, Size size, double scale) {
    // scaledToSize keeps the source's scale: ask it for the pixel size wanted, then label
    // the pixels with the scale wanted.
    const double s = image.scale();
    // Example: asking for 100 by 50 points at scale 3 from a scale-2 source requests 150 by 75
    // points, which is 300 by 150 pixels, the same as 100 by 50 points at scale 3.
    auto scaled = image.scaledToSize({size.width * scale / s, size.height * scale / s});
    if (s == scale) return scaled;
    // The scaled pixels are copied row for row, stride included, into a picture that differs only
    // in the scale it is labelled with.
    auto out = std::make_shared<Image>(scaled->pixelWidth(), scaled->pixelHeight(), scale);
    std::memcpy(out->mutableData(), scaled->data(),
                static_cast<std::size_t>(scaled->stride()) * static_cast<std::size_t>(scaled->pixelHeight()));
    return out;
}

foundation::Data ImageHelpers::post(const Image& image) {
    // Qualities in hundredths, so that six steps of 0.15 land on 0 exactly.
    int quality = 90;
    // A failed encoding gives empty data, which is under the limit and ends the loop at once;
    // otherwise there are at most seven tries, at 90, 75, 60, 45, 30, 15 and 0.
    foundation::Data data = image.jpegData(quality / 100.0).valueOr({});
    while (data.size() > kPostLimit && quality > 0) {
        quality = std::max(0, quality - 15);
        data = image.jpegData(quality / 100.0).valueOr({});
    }
    return data;
}

std::shared_ptr<Image> ImageHelpers::strethImageWith(const std::string& name) {
    auto image = Image::named(name);
    const Size size = image->size();
    return image->stretchable(std::floor(size.width / 2), std::floor(size.height * 3 / 4));
}

graphics::Font fontSizeOfPXValue(double px) {
    // Example: 28 design pixels give 15 points.
    return graphics::Font::systemFont((px + 2) * 0.5);
}

std::optional<Color> colorWithHex(std::string_view hex, double alpha) {
    if (hex.size() < 7) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int high = digit(hex[1 + 2 * i]);
        const int low = digit(hex[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        // Example: "#ff8000" gives 255, 128, 0; characters after the seventh are ignored.
        rgb[i] = high * 16 + low;
    }
    return Color::rgb(rgb[0], rgb[1], rgb[2], alpha);
}

} // namespace school
