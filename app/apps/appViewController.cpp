/*
 * The apps tab: a banner carousel at the top of a content view and, when usesScrollGrid holds, a
 * grid of app tiles below it, with an offline banner that slides in over them. Each appearance
 * rebuilds the tiles from the local app table and then asks the server for the app list and the
 * banner. Each request is repeated on later appearances until one of its answers is read without
 * error (m_isFirstLoad, m_isFirstLoadPic). A stored list rebuilds the tiles. Taps on tiles and
 * banner pictures open an aboutWebPageViewController, for http and https addresses only. A
 * repeating timer checks reachability and moves the offline banner and the content view together.
 */
#include "apps/appViewController.h"

#include "apps/NewAppTable.h"
#include "apps/ZRKScrollGridItem.h"
#include "apps/ZRKScrollGridView.h"
#include "apps/aboutWebPageViewController.h"
#include "common/environment/AppEnvironment.h"
#include "common/images/ImageDownloader.h"
#include "common/requests/GetAdvertisementPicRequest.h"
#include "common/requests/GetSudokuRequest.h"
#include "common/session/AppEntryURL.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/widgets/OfflineBanner.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

#include <cstdlib>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Status bar and navigation bar above the content, the tab bar below it.
constexpr double kAppsTopBars = 64;
constexpr double kAppsTabBar = 49;

// The JSON text of a value, or an empty text when writing fails; it is used in log lines only.
std::string appsJsonText(const Value& value) {
    return foundation::json::write(value).valueOr(std::string());
}

bool appsIsWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

appViewController::appViewController() = default;

// Invalidates the repeating reachability timer so it stops firing once the screen is gone.
appViewController::~appViewController() {
    stopNetworkCheck();
}

void appViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The raised centre tab carries a picture only: the title goes to the navigation bar.
    navigationItem()->setTitle("禾岚");
    view()->setBackgroundColor(ui::Color::white());
    // Both flags start set, so the first appearance with a network and a session asks for both the
    // list and the banner.
    m_isFirstLoad = true;
    m_isFirstLoadPic = true;

    const ui::Size screen = ui::Screen::main().size();
    const double w = screen.width;
    // The content lies between the bars, e.g. on a 568-high screen it is 568 - 64 - 49 = 455 high.
    m_contentView = ui::View::create({0, kAppsTopBars, w, screen.height - kAppsTopBars - kAppsTabBar});
    view()->addSubview(m_contentView);

    // Keeps the 320:95 ratio, e.g. 375 wide gives a banner about 111 high.
    const double bannerHeight = w / 320 * 95;
    m_bannerView = std::make_shared<ui::CarouselView>(ui::Rect{0, 0, w, bannerHeight});
    m_bannerView->setPlaceholderImage(graphics::Image::named("ic_banner_bg.png"));
    m_bannerView->setImageContentMode(ui::ContentMode::ScaleAspectFill);
    m_bannerView->pageControl()->setCurrentPageIndicatorTintColor(ui::Color::white());
    m_bannerView->pageControl()->setPageIndicatorTintColor(ui::Color::rgb(154, 154, 154, 0.5));
    // Taps on a picture come back through carouselViewDidSelectItemAtIndex.
    m_bannerView->setDelegate(sharedAs<appViewController>());
    m_bannerView->setImageLoader([](const std::shared_ptr<ui::ImageView>& imageView, const std::string& url) {
        ImageDownloader::shared().setImage(imageView, url, graphics::Image::named("ic_banner_bg.png"));
    });
    m_contentView->addSubview(m_bannerView);

    // Without the grid, initMenus returns at once and loadApplicationData shows no HUD.
    if (usesScrollGrid()) {
        m_gridView = std::make_shared<ZRKScrollGridView>(
            ui::Rect{0, bannerHeight, w, m_contentView->bounds().height() - bannerHeight});
        m_gridView->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
        m_contentView->addSubview(m_gridView);
    }

    // A log-out stops the reachability timer; the next viewWillAppear starts it again.
    m_logOutSubscription =
        observe(sharedAs<appViewController>(), Notifications::kLogOut, &appViewController::stopNetworkCheck);
    // viewWillAppear starts it too; hasCheckTimer keeps a single timer.
    startNetworkCheck();
}

void appViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    startNetworkCheck();
    if (m_bannerView) m_bannerView->setAutoScroll(true);
    // Stored tiles are shown first; the requests follow in requestWhatIsOwed.
    loadAppDataFromDB();
}

void appViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    stopNetworkCheck();
    if (m_bannerView) m_bannerView->setAutoScroll(false);
}

// --- The tiles

void appViewController::loadAppDataFromDB() {
    auto user = Util::getCurrentUserInfo();
    m_arrayOfGroupMenus.clear();
    // Refilled from the table on each call, in the table's order, so the session's list matches
    // the tiles built from the same rows.
    user->web().appOpenUrlArr = Value(foundation::Array{});
    for (const Value& row : NewAppTable::rows()) {
        NewAppDO app = NewAppDO::initWithDict(row);
        user->web().appOpenUrlArr.append(Value(AppEntryURL::base(app.openUrl.stringValue())));
        m_arrayOfGroupMenus.push_back(std::move(app));
    }
    initMenus();
    hideHUD();
    requestWhatIsOwed();
}

void appViewController::requestWhatIsOwed() {
    auto user = Util::getCurrentUserInfo();
    // No request without a network status other than 0 or without a session id; the flags stay as
    // they are, so a later appearance asks again.
    if (user->connection().networkStatus == 0 || user->ssid().empty()) return;
    if (m_isFirstLoad) loadApplicationData();
    if (m_isFirstLoadPic) loadBannerData();
}

void appViewController::initMenus() {
    if (!m_gridView) return;
    const ui::Size screen = ui::Screen::main().size();
    const double w = screen.width;
    // 1 up to 568 high; taller screens shrink it, e.g. 667 high gives 568 / 667 × 1.2 ≈ 1.02 and
    // 736 high gives about 0.93.
    const double scale = screen.height <= 568 ? 1.0 : 568 / screen.height * 1.2;
    const bool phone = DataPacker::isiPhone();
    // Four tiles a row on a phone and five otherwise, e.g. 320 wide gives 80-point tiles.
    const double side = phone ? w / 4 : w / 5;
    // At scale 1 and width 320 the top and bottom insets add to 50, as do the left and right ones.
    const ui::EdgeInsets insets{scale * 15 * w / 320, scale * 25 * w / 320, scale * 35 * w / 320,
                                scale * 25 * w / 320};
    // The tile callbacks hold the screen weakly, so a tap after it is gone does nothing.
    std::weak_ptr<appViewController> weak = sharedAs<appViewController>();

    std::vector<std::shared_ptr<ZRKScrollGridItem>> items;
    for (const NewAppDO& app : m_arrayOfGroupMenus) {
        auto button = tileButton(app.icon.stringValue(), insets, side);
        auto item = ZRKScrollGridItem::itemWithTitle(app.name.stringValue(), app.ID.stringValue(), nullptr,
                                                     {side, side}, kTileTag, false, false, std::string());
        item->customButton = button;
        item->userInfo = app;
        item->titleColor = ui::Color::darkGray();
        item->setTarget(weak, [weak](ZRKScrollGridItem& pressed) {
            if (auto self = weak.lock()) self->menuItemButtonPressed(pressed);
        });
        items.push_back(std::move(item));
    }
    // The tiles follow the table: an emptied table leaves no tile that opens a withdrawn app.
    m_gridView->setPagingEnabled(false);
    m_gridView->setShowsHorizontalScrollIndicator(false);
    m_gridView->setShowsVerticalScrollIndicator(false);
    m_gridView->setScrollsToTop(false);
    m_gridView->setBounces(true);
    m_gridView->setClipsToBounds(true);
    // Replaces every earlier tile with those of the current rows.
    m_gridView->setItems(std::move(items));
    m_gridView->setNumberHorizontal(phone ? 4 : 5);
    // Each cell is 1.2 times as high as wide, e.g. 80 by 96.
    m_gridView->setItemSize({side, side * 1.2});
    m_gridView->reload();
}

std::shared_ptr<ui::Button> appViewController::tileButton(const std::string& iconUrl, ui::EdgeInsets insets,
                                                          double side) {
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setImageEdgeInsets(insets);
    // The picture is drawn into the part of the tile inside its insets, whatever its size.
    const ui::Size pictureArea{side - insets.left - insets.right, side - insets.top - insets.bottom};
    std::shared_ptr<graphics::Image> placeholder;
    // Without the named picture, the placeholder stays null.
    if (auto picture = graphics::Image::named("ic_defualte.png"))
        placeholder = picture->scaledToSize(pictureArea);
    std::weak_ptr<ui::Button> weakButton = button;
    ImageDownloader::shared().setImage(button, ui::ControlState::Normal, iconUrl, placeholder,
                                       ImageOptions{.retryFailed = true, .highPriority = true},
                                       [weakButton, pictureArea](const ImageLoadResult& loaded) {
                                           auto tile = weakButton.lock();
                                           if (tile && loaded.image)
                                               tile->setImage(loaded.image->scaledToSize(pictureArea));
                                       });
    return button;
}

void appViewController::hideHUD() {
    // Hides with animation, then lets go; a call without a HUD does nothing.
    if (m_HUD) m_HUD->hide(true);
    m_HUD.reset();
}

// --- The apps list

void appViewController::loadApplicationData() {
    // The HUD shows only while the grid has no tile and none is showing, so a refresh never covers
    // tiles already there.
    if (usesScrollGrid() && m_arrayOfGroupMenus.empty() && !m_HUD) {
        m_HUD = ui::ProgressHUD::showHUDAddedTo(*view(), true);
        m_HUD->setColor(ui::Color::black().withAlpha(0.4));
        m_HUD->setLabelText(kLoadingText);
    }
    GetSudokuRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    core::Log::line(format("九宫格请求 %@ --- %@", urlOf<GetSudokuRequest>(), appsJsonText(request.body())));
    // The answer goes to applicationDataAnswered through weakCompletion, bound to this screen.
    send(request, net::weakCompletion(sharedAs<appViewController>(),
                                      [](appViewController& self, const net::HttpResponse& response) {
                                          self.applicationDataAnswered(response);
                                      }));
}

void appViewController::applicationDataAnswered(const net::HttpResponse& response) {
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        // A failed transport leaves the list unloaded, so the next appearance asks again.
        m_isFirstLoad = true;
        hideHUD();
        return;
    }
    core::Log::line(format("九宫格请求 Response: %@", appsJsonText(response.json)));
    const auto answer = GetSudokuRequest::read(response.json);
    // An unreadable answer or a nonzero err also leaves m_isFirstLoad set.
    if (!answer || answer->err != 0) {
        hideHUD();
        return;
    }
    // From here the list counts as loaded, even when storing it fails below.
    m_isFirstLoad = false;
    // An empty list empties the table, and the tiles with it.
    if (!storeAnsweredApps(answer->apps)) {
        hideHUD();
        return;
    }
    // Rebuilds the tiles and hides the HUD; its requestWhatIsOwed skips the list now that
    // m_isFirstLoad is false.
    loadAppDataFromDB();
}

bool appViewController::storeAnsweredApps(const foundation::Array& apps) {
    // The table's replaceAll decides success; false leaves the tiles as they were.
    return NewAppTable::replaceAll(apps);
}

// --- The banner

void appViewController::loadBannerData() {
    // While the request is pending, the link list is empty, so a tap on the carousel finds no
    // link.
    m_arrayOfbannerPic.clear();
    m_arrayOfbannerDetail.clear();
    GetAdvertisementPicRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.showType = 2;
    core::Log::line(
        format("轮播请求 >>> %@\n%@", urlOf<GetAdvertisementPicRequest>(), appsJsonText(request.body())));
    send(request, net::weakCompletion(sharedAs<appViewController>(),
                                      [](appViewController& self, const net::HttpResponse& response) {
                                          self.bannerAnswered(response);
                                      }));
}

void appViewController::bannerAnswered(const net::HttpResponse& response) {
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        // A failed transport keeps the banner unloaded for the next appearance; an err answer
        // below does the same.
        m_isFirstLoadPic = true;
        return;
    }
    core::Log::line(format("轮播请求 Response <<< %@", appsJsonText(response.json)));
    const auto answer = GetAdvertisementPicRequest::read(response.json);
    if (!answer || answer->err != 0) return;
    m_isFirstLoadPic = false;
    m_arrayOfbannerPic.clear();
    m_arrayOfbannerDetail.clear();
    // With no pictures the carousel gets no new addresses and taps find no link.
    if (answer->pics.empty()) return;
    for (const auto& pic : answer->pics) {
        // Picture and link are pushed together, so carousel index i maps to link i.
        m_arrayOfbannerPic.push_back(pic.picUrl);
        m_arrayOfbannerDetail.push_back(pic.url);
    }
    if (!m_bannerView) return;
    m_bannerView->setImageURLs(m_arrayOfbannerPic);
    // With a single picture no interval is set; showTime is read as text, and one that is not a
    // number gives 0.
    if (m_bannerView->numberOfItems() != 1)
        m_bannerView->setAutoScrollTimeInterval(std::strtod(answer->showTime.describe().c_str(), nullptr));
}

void appViewController::carouselViewDidSelectItemAtIndex(ui::CarouselView&, int index) {
    // Rejects an index outside the links, including every tap while a banner request is pending.
    if (index < 0 || static_cast<std::size_t>(index) >= m_arrayOfbannerDetail.size()) return;
    const std::string& link = m_arrayOfbannerDetail[static_cast<std::size_t>(index)];
    if (link.empty()) return;
    // A link is opened as it is, without the session id.
    if (!appsIsWebAddress(link)) {
        core::Log::line(format("apps--不是 http 或 https 地址，不打开：%@", link));
        return;
    }
    openPage(link);
}

// --- Opening an app

void appViewController::menuItemButtonPressed(ZRKScrollGridItem& item) {
    // The pointer form of any_cast gives null when the item holds no NewAppDO, and then nothing
    // opens.
    const auto* app = std::any_cast<NewAppDO>(&item.userInfo);
    if (app) openApp(app->openUrl.stringValue());
}

bool appViewController::openApp(const std::string& openUrl) {
    // Only http and https addresses open; any other returns false.
    if (!appsIsWebAddress(openUrl)) {
        core::Log::line(format("apps--应用没有 http 或 https 地址，不打开：%@", openUrl));
        return false;
    }
    // The session id goes to the service's own pages only; another site's app opens as it is.
    const std::string url = aboutWebPageViewController::isBridgeOrigin(openUrl)
                                ? AppEntryURL::make(openUrl, Util::getCurrentUserInfo()->ssid())
                                : openUrl;
    core::Log::line(format("%@", url));
    openPage(url);
    return true;
}

void appViewController::openPage(const std::string& url) {
    // Without a navigation controller nothing is pushed.
    auto nav = navigationController();
    if (!nav) return;
    auto page = aboutWebPageViewController::initWithUrl(url);
    // The page covers the tab bar while it is on top.
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

// --- The offline banner

bool appViewController::hasCheckTimer() const {
    // A timer counts only while it is still valid, so an invalidated one is replaced.
    return m_checkTimer && m_checkTimer->isValid();
}

void appViewController::startNetworkCheck() {
    if (hasCheckTimer()) return;
    std::weak_ptr<appViewController> weak = sharedAs<appViewController>();
    // Repeats every kNetworkCheckInterval seconds and calls checkNetWork while the screen exists.
    m_checkTimer = core::Timer::scheduled(core::seconds(kNetworkCheckInterval), true, weak_from_this(),
                                          [weak](core::Timer&) {
                                              if (auto self = weak.lock()) self->checkNetWork();
                                          });
}

void appViewController::stopNetworkCheck() {
    if (m_checkTimer) m_checkTimer->invalidate();
    m_checkTimer.reset();
}

void appViewController::checkNetWork() {
    auto root = view();
    // The banner counts as shown only while it is a direct subview of the root view.
    const bool shown = m_tip && m_tip->superview() == root.get();
    // A status of 0 is treated as offline.
    const int status = AppEnvironment::current().reachability()->currentStatus();
    auto content = m_contentView;
    if (status != 0 && shown) {
        auto tip = m_tip;
        // Dropped at once, so a check during the animation already sees no banner and will not
        // slide it out twice.
        m_tip.reset();
        ui::View::animate(
            0.5,
            [tip, content] {
                // The banner slides up out of sight while the content moves up and grows by the
                // same height, undoing the shift made when it appeared.
                tip->setFrame(tip->frame().offsetBy(0, -kOfflineBannerHeight));
                const ui::Rect f = content->frame();
                content->setFrame(
                    {f.x(), f.y() - kOfflineBannerHeight, f.width(), f.height() + kOfflineBannerHeight});
            },
            [tip](bool) { tip->removeFromSuperview(); });
    } else if (status == 0 && !shown) {
        // A new banner each time the network goes, as wide as the root view.
        m_tip = OfflineBanner::create(root->bounds().width());
        // Under the navigation bar's line: below the content, which lies lower.
        root->insertSubviewBelow(m_tip, m_contentView.get());
        auto tip = m_tip;
        ui::View::animate(0.5, [tip, content] {
            // The banner slides down while the content moves down and shrinks by
            // kOfflineBannerHeight, so its bottom edge stays above the tab bar.
            tip->setFrame(tip->frame().offsetBy(0, kOfflineBannerHeight));
            const ui::Rect f = content->frame();
            content->setFrame(
                {f.x(), f.y() + kOfflineBannerHeight, f.width(), f.height() - kOfflineBannerHeight});
        });
    }
}

} // namespace school
