/*
 * Turns an unread count into the chat tab's badge text and sets it on the tab at index 1.
 */
#include "common/widgets/ChatBadge.h"

#include "platform/foundation/Format.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

namespace school {

std::optional<std::string> ChatBadge::value(std::uint64_t unreadCount) {
    if (unreadCount == 0) return std::nullopt;
    // E.g. 42 gives "42", 100 or more gives "99+", and 0 gives no badge at all.
    if (unreadCount >= 100) return "99+";
    return foundation::format("%lu", unreadCount);
}

void ChatBadge::show(ui::TabBarController& tabs, std::uint64_t unreadCount) {
    // Index 1 needs at least two view controllers.
    if (tabs.viewControllers().size() <= kChatTabIndex) return;
    tabs.viewControllers()[kChatTabIndex]->tabBarItem()->setBadgeValue(value(unreadCount));
}

} // namespace school
