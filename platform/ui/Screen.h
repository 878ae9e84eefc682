#pragma once

#include "platform/graphics/Geometry.h"

#include <string>

namespace ui {

enum class UserInterfaceIdiom { Phone, Pad };

// The device the screens are laid out for: its screen size in points, scale, idiom and
// system version. 320 x 568 by default; the program sets it from its configuration and
// tests choose one of the sizes the screens know (375 x 667, 414 x 736, 768 x 1024 ...).
class Screen {
public:
    // The current one (core::Current): the process's, or the one an environment installed.
    static Screen& main();

    graphics::Rect bounds() const { return {0, 0, m_size.width, m_size.height}; }
    graphics::Size size() const { return m_size; }
    double scale() const { return m_scale; }
    UserInterfaceIdiom idiom() const { return m_idiom; }
    bool isPad() const { return m_idiom == UserInterfaceIdiom::Pad; }
    // "9.3"; systemVersionNumber() gives 9.3 for comparisons ("8.0 and later").
    const std::string& systemVersion() const { return m_systemVersion; }
    double systemVersionNumber() const;
    // Height of the keyboard on this device, portrait.
    double keyboardHeight() const;

    // Sets the size; scale and idiom follow from it (768 points wide and more is a pad,
    // 414 x 736 has scale 3, the rest 2).
    void setSize(graphics::Size size);
    void setScale(double scale) { m_scale = scale; }
    void setIdiom(UserInterfaceIdiom idiom) { m_idiom = idiom; }
    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }
    // Back to the default device.
    void reset();

private:
    graphics::Size m_size{320, 568};
    double m_scale = 2;
    UserInterfaceIdiom m_idiom = UserInterfaceIdiom::Phone;
    std::string m_systemVersion = "9.3";
};

} // namespace ui
