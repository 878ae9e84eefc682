#pragma once

#include <optional>
#include <string>

namespace ui {

// The general pasteboard: what the copy command of a menu leaves for a later paste. It
// holds one text, in this process only.
class Pasteboard {
public:
    static Pasteboard& general();

    const std::optional<std::string>& string() const { return m_string; }
    void setString(std::string text) { m_string = std::move(text); }
    void clear() { m_string.reset(); }

private:
    std::optional<std::string> m_string;
};

} // namespace ui
