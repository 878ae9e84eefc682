/*
 * Holds the simulated device's metrics; setSize() derives the idiom and scale from the width, and
 * keyboardHeight() picks a fixed height from them.
 */
#include "platform/ui/Screen.h"

#include "platform/core/Current.h"
#include "platform/foundation/Value.h"

namespace ui {

Screen& Screen::main() {
    return core::Current<Screen>::get();
}

double Screen::systemVersionNumber() const {
    return foundation::doubleValueOfText(m_systemVersion);
}

double Screen::keyboardHeight() const {
    if (m_idiom == UserInterfaceIdiom::Pad) return 264;
    if (m_size.width >= 414) return 226;
    return 216;
}

void Screen::setSize(graphics::Size size) {
    m_size = size;
    m_idiom = size.width >= 768 ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
    // Set after the idiom, so a setScale() or setIdiom() call has to come after setSize() to last.
    m_scale = (size.width >= 414 && size.width < 768) ? 3 : 2;
}

void Screen::reset() {
    *this = Screen();
}

} // namespace ui
