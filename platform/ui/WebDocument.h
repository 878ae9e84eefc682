#pragma once

#include <string>
#include <string_view>

namespace ui {

// What a web view keeps of a loaded page: its title and the readable text of its body.
// The parser is forgiving, as pages are: unknown tags are skipped, unclosed ones end with
// the text. Scripts and styles are not text; block elements start new lines; runs of white
// space collapse to one blank; character references are decoded.
struct WebDocument {
    std::string title;
    // Lines separated by "\n", without empty lines at either end.
    std::string text;

    static WebDocument parse(std::string_view html);
};

} // namespace ui
