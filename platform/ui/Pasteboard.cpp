/*
 * Hands out the general pasteboard as the instance core::Current<Pasteboard> keeps.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/core/Current.h"

namespace ui {

Pasteboard& Pasteboard::general() {
    return core::Current<Pasteboard>::get();
}

} // namespace ui
