#pragma once

#include <memory>
#include <string_view>

namespace graphics {
class Image;
}

namespace school {

// The circle's emoticon pictures, by the names the tokens carry ("12" of "[em:12:]"). A name
// reaches a picture only through the fixed table of names that have one (the pictures of
// scripts/make-circle-emoticons.py), never as a file name of its own.
class CircleEmoticons {
public:
    static bool has(std::string_view name);
    // Null for a name outside the table.
    static std::shared_ptr<graphics::Image> picture(std::string_view name);
};

} // namespace school
