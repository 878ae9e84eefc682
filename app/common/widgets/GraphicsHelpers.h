#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace school {

// Picture helpers shared by the screens.
class ImageHelpers {
public:
    ImageHelpers() = delete;

    // A picture of that size in points at scale 1, filled wholly with the colour.
    static std::shared_ptr<graphics::Image> imageWithColor(const graphics::Color& color, graphics::Size size);
    // The picture stretched into a new one of that size at scale 1; the aspect ratio is
    // not kept.
    static std::shared_ptr<graphics::Image> scaleToSize(const graphics::Image& image, graphics::Size size);
    // The picture drawn stretched into a new one of that size in points at that scale.
    static std::shared_ptr<graphics::Image> redrawn(const graphics::Image& image, graphics::Size size,
                                                    double scale);
    // JPEG at quality 0.9, lowered by 0.15 while the data is above 2 MiB; the last try is at
    // quality 0, whatever its size.
    static foundation::Data post(const graphics::Image& image);
    // The named picture, stretchable with a left cap of half its width and a top cap of
    // three quarters of its height, in whole points.
    static std::shared_ptr<graphics::Image> strethImageWith(const std::string& name);

    static constexpr std::size_t kPostLimit = 2097152;
};

// The system font for a size given in pixels of the design: (px + 2) / 2 points.
graphics::Font fontSizeOfPXValue(double px);

// "#rrggbb": red, green and blue from characters 1-2, 3-4 and 5-6 (the first is skipped,
// whatever it is). A text shorter than seven characters, or with a pair that is not
// hexadecimal, gives no colour.
std::optional<graphics::Color> colorWithHex(std::string_view hex, double alpha = 1.0);

} // namespace school
