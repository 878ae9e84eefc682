#pragma once

#include "common/records/NewAppDO.h"
#include "common/session/Observe.h"
#include "common/widgets/OfflineBanner.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace core {
class Timer;
}
namespace ui {
class Button;
class ProgressHUD;
} // namespace ui

namespace school {

class ZRKScrollGridItem;
class ZRKScrollGridView;

// The apps tab, root of the raised centre tab: the tab's banner and a tile per web application
// the service offers the user. The tiles come from the per-user table NewApp at every
// appearance, so that they show at once and without a network; the apps list and the banner
// are asked for until each has been answered once for this screen. A tile opens its app's
// entry address in the in-app web page, a banner picture its link. While the device has no
// connection an offline banner shows below the navigation bar.
class appViewController : public ui::ViewController, public ui::CarouselViewDelegate {
public:
    static constexpr double kNetworkCheckInterval = 2.0;
    static constexpr double kOfflineBannerHeight = OfflineBanner::kHeight;
    static constexpr const char* kOfflineText = OfflineBanner::kText;
    static constexpr const char* kLoadingText = "加载中...";
    // The tag of every tile's button.
    static constexpr int kTileTag = 100;

    appViewController();
    ~appViewController() override;

    void viewDidLoad() override;
    // The tiles again from the table, then the requests still owed.
    void viewWillAppear(bool animated) override;
    // The network check stops while the screen is out of the window.
    void viewDidDisappear(bool animated) override;

    // The tiles again from the table, then the requests still owed.
    virtual void loadAppDataFromDB();
    void initMenus();
    // A tile's icon button: the app's picture (a placeholder until it arrives) drawn inside
    // the insets of a square tile that wide.
    static std::shared_ptr<ui::Button> tileButton(const std::string& iconUrl, ui::EdgeInsets insets,
                                                  double side);
    void loadApplicationData();
    void loadBannerData();
    void checkNetWork();
    // A tile: its app's entry address in the web page.
    void menuItemButtonPressed(ZRKScrollGridItem& item);
    // A banner picture: its link in the web page, when it has one.
    void carouselViewDidSelectItemAtIndex(ui::CarouselView& carousel, int index) override;

    bool isFirstLoad() const { return m_isFirstLoad; }
    bool isFirstLoadPic() const { return m_isFirstLoadPic; }
    const std::vector<NewAppDO>& arrayOfGroupMenus() const { return m_arrayOfGroupMenus; }
    const std::shared_ptr<ZRKScrollGridView>& gridView() const { return m_gridView; }
    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<ui::CarouselView>& bannerView() const { return m_bannerView; }
    const std::vector<std::string>& arrayOfbannerPic() const { return m_arrayOfbannerPic; }
    // The offline banner while it shows.
    const std::shared_ptr<ui::Button>& tip() const { return m_tip; }
    bool hasCheckTimer() const;

protected:
    // The apps list and the banner, when the network is there and they are still owed.
    void requestWhatIsOwed();
    // An app's entry address in the web page; false when the address is no web address.
    bool openApp(const std::string& openUrl);
    // The answered apps into the table; false when nothing was changed.
    virtual bool storeAnsweredApps(const foundation::Array& apps);
    // Whether the screen shows its tiles in the scrolling button grid and "加载中..." while
    // the first list is fetched into an empty table.
    virtual bool usesScrollGrid() const { return true; }

private:
    // Ends the offline check at log-out.
    Subscription m_logOutSubscription;
    void applicationDataAnswered(const net::HttpResponse& response);
    void bannerAnswered(const net::HttpResponse& response);
    void hideHUD();
    void startNetworkCheck();
    void stopNetworkCheck();
    void openPage(const std::string& url);

    bool m_isFirstLoad = true;
    bool m_isFirstLoadPic = true;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
    std::shared_ptr<ZRKScrollGridView> m_gridView;
    std::shared_ptr<ui::View> m_contentView;
    std::shared_ptr<ui::CarouselView> m_bannerView;
    std::vector<std::string> m_arrayOfbannerPic;
    std::vector<std::string> m_arrayOfbannerDetail;
    std::vector<NewAppDO> m_arrayOfGroupMenus;
    std::shared_ptr<ui::Button> m_tip;
    std::shared_ptr<core::Timer> m_checkTimer;
};

} // namespace school
