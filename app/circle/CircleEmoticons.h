#pragma once

#include "platform/foundation/Text.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/RichTextLayout.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {
class Image;
class Painter;
} // namespace graphics

namespace school {

// The circle's emoticon pictures, by the names the tokens carry ("12" of "[em:12:]"). A name
// reaches a picture only through the fixed table of names that have one (the pictures of
// scripts/make-circle-emoticons.py), never as a file name of its own.
class CircleEmoticons {
public:
    static bool has(std::string_view name);
    // Null for a name outside the table.
    static std::shared_ptr<graphics::Image> picture(std::string_view name);

    // Where a picture stands in its placeholder: `side` square, `inset` right of the pen, its
    // bottom `drop` below the baseline.
    struct Placement {
        double side;
        double inset;
        double drop;
        Placement scaled(double k) const { return {side * k, inset * k, drop * k}; }
    };
    // The feed's, in its 14-point text: 14 square, 2 in, 3 below the baseline.
    static constexpr Placement kFeedPlacement{14, 2, 3};
    // The room of each emoticon (19 points wide, 15 above the baseline in the feed's text),
    // scaled by k for another font size.
    static std::vector<graphics::RichTextPlaceholder>
    placeholders(const std::vector<foundation::text::Range>& ranges, double k = 1);
    // Draws the pictures of a laid-out text's placeholders (the i-th named names[i]) at the
    // width, the text's top-left corner at origin; a name without a picture draws nothing.
    static void drawPictures(graphics::Painter& painter, const graphics::RichTextLayout& layout, double width,
                             const std::vector<std::string>& names, graphics::Point origin,
                             const Placement& placement);
};

} // namespace school
