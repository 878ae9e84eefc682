#pragma once

#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace school {

class HomePageModel;

// The message home, root of the first tab. The main tab bar makes it plainly and titles it;
// it lives for the session. Behind the screen its model pulls the unread chat messages and
// applies the server's pushes from the moment the view loads; the controller shows the marks
// they change on the tab bar it sits in (the chat badge, the notice and circle dots).
class HomePageViewController : public ui::ViewController {
public:
    HomePageViewController();
    ~HomePageViewController() override;

    // Starts the model: the socket, the observers, the pull's cursor, then the pull itself when
    // the session has a network and a session id (else the stored notices and the stored
    // chat total); the circle dot from the stored circle count.
    void viewDidLoad() override;

    const std::shared_ptr<HomePageModel>& model() const { return m_model; }

    // The chat tab's badge: the count, "99+" from 100 on, none at 0.
    void setChatBadge(std::uint64_t unreadCount);
    static std::optional<std::string> chatBadgeValue(std::uint64_t unreadCount);
    // The red dots of the notice tab and of the circle tab.
    void setNoticeDot(bool shown);
    void setCircleDot(bool shown);
    // Shows the notice lists again. There is no table to show them in yet.
    void reloadTable() {}

    static constexpr int kChatTabIndex = 1;
    static constexpr int kNoticeTabIndex = 0;
    static constexpr int kCircleTabIndex = 3;

private:
    void setDot(int index, bool shown);

    std::shared_ptr<HomePageModel> m_model;
};

} // namespace school
