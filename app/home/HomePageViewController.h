#pragma once

#include "common/widgets/OfflineBanner.h"
#include "home/HomePageListener.h"
#include "home/NewMenuDO.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Timer;
}
namespace ui {
class Button;
}

namespace school {

class HomePageModel;

// The message home, root of the first tab. The main tab bar makes it plainly and titles it;
// it lives for the session. It shows the advertisement banner, a button per notice category
// of the user's type, and a section per category with its three newest notices; a tap on a
// category opens its page, a tap on a notice performs its action. Every 2.0 s it looks at the
// network and shows an offline banner while there is none.
//
// Behind the screen its model pulls the unread chat messages and applies the server's pushes
// from the moment the view loads; the controller shows the marks they change on the tab bar
// it sits in (the chat badge, the notice and circle dots). The main tab bar ends it with the
// session (endSession): a message home of an ended session neither polls nor hears anything.
class HomePageViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::CarouselViewDelegate,
                               public HomePageListener {
public:
    static constexpr double kNetworkCheckInterval = 2.0;
    static constexpr double kRowHeight = 65.0;
    static constexpr double kOfflineBannerHeight = OfflineBanner::kHeight;
    static constexpr const char* kOfflineText = OfflineBanner::kText;

    HomePageViewController();
    ~HomePageViewController() override;

    // The model starts (socket, observers, the pull's cursor, then the pull, the banner and the
    // newest notices when the session has a network and a session id; else the stored notices
    // and the stored chat total), the network check begins, the table and its header are made,
    // and the circle dot comes from the stored circle count.
    void viewDidLoad() override;
    // Touches again, the banner scrolling, the lists again from the database.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The session has ended: the network check stops, and nothing more is heard or sent.
    void endSession();

    const std::shared_ptr<HomePageModel>& model() const { return m_model; }

    // --- The screen
    void checkNetWork();
    // The reachability monitor's status now: 0 none, else reachable.
    int currntNetworkType() const;
    void initTableView();
    void creatTableViewHeadView();
    // "/v4/all": the newest notices, stored, then the lists again from the database.
    void loadData();
    void loadDataFromDB();
    // "/getAdvertisementPic": the banner's pictures and links; also after each silent re-login
    // ("againGetBannerPic").
    void loadBannerData();
    // Whether one of the notices is unread.
    bool category(const std::vector<NewMenuDO>& notices) const;
    // The page of category tag (1 to 4); nothing for another tag.
    void goSubPage(int tag);
    // Shows the notice lists again.
    void reloadTable() override;

    std::shared_ptr<ui::TableView> tabelView() const { return m_tabelView; }
    std::shared_ptr<ui::CarouselView> bannerView() const { return m_bannerView; }
    // The offline banner while it exists.
    std::shared_ptr<ui::Button> tip() const { return m_tip; }
    const std::vector<std::string>& bannerPicUrl() const { return m_bannerPicUrl; }
    int userType() const { return m_userType; }
    bool hasCheckTimer() const;

    // --- Marks on the tab bar
    // The chat tab's badge: the count, "99+" from 100 on, none at 0.
    void setChatBadge(std::uint64_t unreadCount) override;
    // The red dots of the notice tab and of the circle tab.
    void setNoticeDot(bool shown) override;
    void setCircleDot(bool shown) override;

    static constexpr int kChatTabIndex = 1;
    static constexpr int kNoticeTabIndex = 0;
    static constexpr int kCircleTabIndex = 3;

    // --- Table (sections are the notice categories; section 0 is empty)
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    // Opens the notice: read, gone when it goes once opened, then its action.
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // A banner picture opens its link.
    void carouselViewDidSelectItemAtIndex(ui::CarouselView& carousel, int index) override;

private:
    void setDot(int index, bool shown);
    void noticesAnswered(const net::HttpResponse& response);
    void bannerAnswered(const net::HttpResponse& response);
    bool showsStudentNews() const { return m_userType == 1; }
    // The notices of a section's category; null for section 0.
    std::vector<NewMenuDO>* listOfSection(int section) const;
    std::shared_ptr<ui::View> categoryButton(int category, double x, double width, double y);

    std::shared_ptr<HomePageModel> m_model;
    std::shared_ptr<core::Timer> m_checkTimer;
    std::shared_ptr<ui::TableView> m_tabelView;
    std::shared_ptr<ui::CarouselView> m_bannerView;
    std::shared_ptr<ui::Button> m_tip;
    std::vector<std::string> m_bannerPicUrl;
    std::vector<foundation::Value> m_bannerDetailUrl;
    int m_userType = 0;
    std::vector<std::string> m_imageArr;
    std::vector<std::string> m_nameArr;
    bool m_sessionEnded = false;
};

} // namespace school
