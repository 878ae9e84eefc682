#pragma once

#include <cstdint>

namespace school {

// What the message home's model tells its screen: the marks on the tab bar and that the
// notice lists changed. The screen implements it; the model holds it weakly.
class HomePageListener {
public:
    virtual ~HomePageListener() = default;

    // The chat tab's badge shows this unread total.
    virtual void setChatBadge(std::uint64_t unreadCount) = 0;
    // The notice lists changed.
    virtual void reloadTable() = 0;
    // The red dots of the notice tab and of the circle tab.
    virtual void setNoticeDot(bool shown) = 0;
    virtual void setCircleDot(bool shown) = 0;
};

} // namespace school
