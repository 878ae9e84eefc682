#pragma once

#include "platform/core/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"

namespace ui::detail {

// Text inputs announce editing on the current loop's centre; without a loop (a view made
// outside one) there is nobody to hear it.
inline void postTextNotification(const char* name, const void* sender) {
    if (auto* loop = core::RunLoop::currentOrNull())
        foundation::NotificationCenter::of(*loop).post(name, {}, {}, sender);
}

} // namespace ui::detail
