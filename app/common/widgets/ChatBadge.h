#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ui {
class TabBarController;
}

namespace school {

// The chat tab's badge: the unread total, "99+" from 100 on, none at 0.
class ChatBadge {
public:
    ChatBadge() = delete;

    static constexpr std::size_t kChatTabIndex = 1;

    static std::optional<std::string> value(std::uint64_t unreadCount);
    // Sets it on the chat tab's item; a tab bar without that tab is left alone.
    static void show(ui::TabBarController& tabs, std::uint64_t unreadCount);
};

} // namespace school
