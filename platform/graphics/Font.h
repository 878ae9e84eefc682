#pragma once

#include <string>

namespace graphics {

// A font by name and size in points. Every face maps to the installed CJK font when
// drawn; bold is kept so that measuring can tell the faces apart.
struct Font {
    std::string name = "system";
    double size = 17;
    bool bold = false;

    static Font systemFont(double size) { return {"system", size, false}; }
    static Font boldSystemFont(double size) { return {"system-bold", size, true}; }
    static Font named(std::string name, double size) {
        const bool bold = name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos;
        return {std::move(name), size, bold};
    }
    bool operator==(const Font&) const = default;
};

} // namespace graphics
