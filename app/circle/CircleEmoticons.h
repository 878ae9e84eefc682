#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {
class Image;
class Painter;
class RichTextLayout;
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
    };
    // Draws the pictures of a laid-out text's placeholders (the i-th named names[i]) at the
    // width, the text's top-left corner at origin; a name without a picture draws nothing.
    static void drawPictures(graphics::Painter& painter, const graphics::RichTextLayout& layout, double width,
                             const std::vector<std::string>& names, graphics::Point origin,
                             const Placement& placement);
};

} // namespace school
