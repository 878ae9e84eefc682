#include "home/HomePageViewController.h"

#include "common/environment/AppEnvironment.h"
#include "common/images/ImageDownloader.h"
#include "common/requests/GetAdvertisementPicRequest.h"
#include "common/requests/V4AllRequest.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ChatBadge.h"
#include "common/widgets/OfflineBanner.h"
#include "common/widgets/TabBarDots.h"
#include "home/HomePageModel.h"
#include "home/NoticeActions.h"
#include "home/NoticeTables.h"
#include "home/SubPageViewController.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

#include <cstdlib>

namespace school {

using foundation::format;
using foundation::Value;

HomePageViewController::HomePageViewController() : m_model(std::make_shared<HomePageModel>()) {}

HomePageViewController::~HomePageViewController() {
    if (m_checkTimer) m_checkTimer->invalidate();
}

void HomePageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto user = Util::getCurrentUserInfo();
    m_userType = user->identity().utype.intValue();

    std::weak_ptr<HomePageViewController> weak = sharedAs<HomePageViewController>();
    m_checkTimer = core::Timer::scheduled(core::seconds(kNetworkCheckInterval), true, weak_from_this(),
                                          [weak](core::Timer&) {
                                              if (auto self = weak.lock()) self->checkNetWork();
                                          });

    const auto self = sharedAs<HomePageViewController>();
    m_model->attach(std::static_pointer_cast<HomePageListener>(self), static_cast<const void*>(self.get()));
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this, Notifications::kAgainGetBannerPic);
    center.addObserver(shared_from_this(), Notifications::kAgainGetBannerPic,
                       [weak](const foundation::Notification&) {
                           if (auto self = weak.lock()) self->loadBannerData();
                       });

    view()->setBackgroundColor(ui::Color::rgb(239, 239, 244));
    m_imageArr = {"studentQuestion.png", "studentQuestion.png", "apply.png", "school.png", "dalRun.png"};
    m_nameArr = {"学讯", "学讯", "应用", "学校", "禾岚"};

    m_model->seleceLastMsgId();
    if (user->connection().networkStatus != 0 && !user->ssid().empty()) {
        m_model->getUnreadMsg();
        loadBannerData();
        loadData();
    } else {
        loadDataFromDB();
        setChatBadge(user->unread().unreadCount);
    }

    initTableView();
    creatTableViewHeadView();

    // The circle count outlives the process in the defaults; the session takes it back, so
    // that the next circle news adds to it instead of starting again from nothing.
    const std::int64_t storedBlogCount =
        foundation::UserDefaults::standard().integerForKey("unReadBlogCount");
    if (storedBlogCount > 0 && user->unread().unReadBlogCount < static_cast<std::uint64_t>(storedBlogCount))
        user->unread().unReadBlogCount = static_cast<std::uint64_t>(storedBlogCount);
    setCircleDot(storedBlogCount != 0);
}

void HomePageViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    view()->setUserInteractionEnabled(true);
    if (m_bannerView) m_bannerView->setAutoScroll(true);
    loadDataFromDB();
}

void HomePageViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (m_bannerView) m_bannerView->setAutoScroll(false);
}

void HomePageViewController::endSession() {
    m_sessionEnded = true;
    if (m_checkTimer) m_checkTimer->invalidate();
    m_checkTimer.reset();
    m_model->detach();
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_bannerView) m_bannerView->setAutoScroll(false);
}

bool HomePageViewController::hasCheckTimer() const {
    return m_checkTimer && m_checkTimer->isValid();
}

// --- The network check

int HomePageViewController::currntNetworkType() const {
    return AppEnvironment::current().reachability()->currentStatus();
}

void HomePageViewController::checkNetWork() {
    auto root = view();
    const bool shown = m_tip && m_tip->superview() == root.get();
    const int status = currntNetworkType();
    if (status != 0 && shown) {
        auto tip = m_tip;
        auto table = m_tabelView;
        ui::View::animate(
            0,
            [tip, table] {
                tip->setFrame(tip->frame().offsetBy(0, -kOfflineBannerHeight));
                ui::Rect f = table->frame();
                table->setFrame(
                    {f.x(), f.y() - kOfflineBannerHeight, f.width(), f.height() + kOfflineBannerHeight});
            },
            [tip](bool) { tip->removeFromSuperview(); });
        m_tip.reset();
    } else if (status == 0 && !shown) {
        m_tip = OfflineBanner::create(root->bounds().width());
        root->addSubview(m_tip);
        auto tip = m_tip;
        auto table = m_tabelView;
        ui::View::animate(0.5, [tip, table] {
            tip->setFrame(tip->frame().offsetBy(0, kOfflineBannerHeight));
            if (!table) return;
            ui::Rect f = table->frame();
            table->setFrame(
                {f.x(), f.y() + kOfflineBannerHeight, f.width(), f.height() - kOfflineBannerHeight});
        });
    }
}

// --- Notices

void HomePageViewController::loadData() {
    send(V4AllRequest{Util::getCurrentUserInfo()->ssid()},
         net::weakCompletion(sharedAs<HomePageViewController>(),
                             [](HomePageViewController& self, const net::HttpResponse& response) {
                                 self.noticesAnswered(response);
                             }));
}

void HomePageViewController::noticesAnswered(const net::HttpResponse& response) {
    if (m_sessionEnded) return;
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return;
    }
    const auto answer = V4AllRequest::read(response.json);
    if (!answer || answer->err != 0) return;
    m_model->storeNewestNotices(answer->notices);
}

void HomePageViewController::loadDataFromDB() {
    m_model->loadDataFromDB();
}

void HomePageViewController::reloadTable() {
    if (m_tabelView) m_tabelView->reloadData();
}

bool HomePageViewController::category(const std::vector<NewMenuDO>& notices) const {
    for (const auto& notice : notices)
        if (NoticeTables::isUnread(notice)) return true;
    return false;
}

void HomePageViewController::goSubPage(int tag) {
    if (tag < 1 || tag > 4) return;
    auto nav = navigationController();
    if (!nav) return;
    // Until the home shows again, a second tap opens no second page.
    view()->setUserInteractionEnabled(false);
    auto page = std::make_shared<SubPageViewController>();
    page->setHidesBottomBarWhenPushed(true);
    page->setTitle(m_nameArr[static_cast<std::size_t>(tag)]);
    page->setIndex(tag);
    page->setMsgBelonging(tag);
    nav->pushViewController(page, true);
}

// --- The banner

void HomePageViewController::loadBannerData() {
    m_bannerPicUrl.clear();
    m_bannerDetailUrl.clear();
    GetAdvertisementPicRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.showType = 1;
    send(request, net::weakCompletion(sharedAs<HomePageViewController>(),
                                      [](HomePageViewController& self, const net::HttpResponse& response) {
                                          self.bannerAnswered(response);
                                      }));
}

void HomePageViewController::bannerAnswered(const net::HttpResponse& response) {
    if (m_sessionEnded) return;
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return;
    }
    const auto answer = GetAdvertisementPicRequest::read(response.json);
    if (!answer || answer->err != 0) return;
    m_bannerPicUrl.clear();
    m_bannerDetailUrl.clear();
    for (const auto& pic : answer->pics) {
        m_bannerPicUrl.push_back(pic.picUrl);
        m_bannerDetailUrl.push_back(Value::object({{pic.picUrl, pic.url}}));
    }
    if (!m_bannerView) return;
    m_bannerView->setImageURLs(m_bannerPicUrl);
    if (m_bannerView->numberOfItems() != 1)
        m_bannerView->setAutoScrollTimeInterval(std::strtod(answer->showTime.describe().c_str(), nullptr));
}

void HomePageViewController::carouselViewDidSelectItemAtIndex(ui::CarouselView&, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_bannerPicUrl.size()) return;
    const std::string& picture = m_bannerPicUrl[static_cast<std::size_t>(index)];
    const Value& link = m_bannerDetailUrl[static_cast<std::size_t>(index)][picture];
    if (!link.isText() || link.text().empty()) return;
    if (auto nav = navigationController()) NoticeActions::openWebPage(link.text(), *nav);
}

// --- Marks on the tab bar

void HomePageViewController::setChatBadge(std::uint64_t unreadCount) {
    if (auto tabs = tabBarController()) ChatBadge::show(*tabs, unreadCount);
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
