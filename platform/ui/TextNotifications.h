#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace ui::detail {

// Text inputs announce editing on the current loop's centre; without a loop (a view made
// outside one) there is nobody to hear it.
inline void postTextNotification(const char* name, const void* sender) {
    if (auto* loop = core::RunLoop::currentOrNull()) loop->notificationCenter().post(name, {}, {}, sender);
}

} // namespace ui::detail
