#include "home/HomePageViewController.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/TabBarDots.h"
#include "home/HomePageModel.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

namespace school {

HomePageViewController::HomePageViewController() : m_model(std::make_shared<HomePageModel>()) {}

HomePageViewController::~HomePageViewController() = default;

void HomePageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto user = Util::getCurrentUserInfo();
    m_model->attach(sharedAs<HomePageViewController>());
    m_model->seleceLastMsgId();
    if (user->networkStatus != 0 && !user->ssid().empty()) {
        m_model->getUnreadMsg();
    } else {
        m_model->loadDataFromDB();
        setChatBadge(user->unreadCount);
    }

    // The circle count outlives the process in the defaults; the session takes it back, so
    // that the next circle news adds to it instead of starting again from nothing.
    const std::int64_t storedBlogCount =
        foundation::UserDefaults::standard().integerForKey("unReadBlogCount");
    if (storedBlogCount > 0 && user->unReadBlogCount < static_cast<std::uint64_t>(storedBlogCount))
        user->unReadBlogCount = static_cast<std::uint64_t>(storedBlogCount);
    setCircleDot(storedBlogCount != 0);
}

std::optional<std::string> HomePageViewController::chatBadgeValue(std::uint64_t unreadCount) {
    if (unreadCount == 0) return std::nullopt;
    if (unreadCount >= 100) return "99+";
    return foundation::format("%lu", unreadCount);
}

void HomePageViewController::setChatBadge(std::uint64_t unreadCount) {
    auto tabs = tabBarController();
    if (!tabs || tabs->viewControllers().size() <= kChatTabIndex) return;
    tabs->viewControllers()[kChatTabIndex]->tabBarItem()->setBadgeValue(chatBadgeValue(unreadCount));
}

void HomePageViewController::setNoticeDot(bool shown) {
    setDot(kNoticeTabIndex, shown);
}

void HomePageViewController::setCircleDot(bool shown) {
    setDot(kCircleTabIndex, shown);
}

void HomePageViewController::setDot(int index, bool shown) {
    auto tabs = tabBarController();
    if (!tabs) return;
    if (shown)
        showBadgeOnItemIndex(*tabs->tabBar(), index);
    else
        hideBadgeOnItemIndex(*tabs->tabBar(), index);
}

} // namespace school
