#include "home/NoticeActions.h"

#include "common/images/PhotoBrowsing.h"
#include "common/images/SessionAuthorization.h"
#include "common/navigation/Screens.h"
#include "common/session/AppEntryURL.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "home/FDEtailViewController.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

Screens::Stack stackOf(ui::NavigationController& nav) {
    return nav.sharedAs<ui::NavigationController>();
}

void push(const std::shared_ptr<ui::ViewController>& screen, ui::NavigationController& nav) {
    screen->setHidesBottomBarWhenPushed(true);
    nav.pushViewController(screen, true);
}

// The new-friends screen has two keys: the home's and the category pages'. Either opens it on
// either page, since the service sends the same notice to both.
bool isNoticeNewFriendsKey(const std::string& key) {
    return key == "chat.contact.new" || key == "chat.contact.newFriend";
}

// "common.viewImages": the pictures of the notice's "urls", web addresses only.
void openNoticePictures(const Value& data) {
    std::vector<ui::PhotoBrowserPhoto> photos;
    if (data["urls"].isArray())
        for (const Value& url : data["urls"].items())
            if (url.isText() && ui::Application::shared().canOpenURL(url.text()))
                photos.push_back({url.text(), {}});
    if (photos.empty()) {
        core::Log::line("notice--没有可以打开的图片");
        return;
    }
    PhotoBrowsing::show(std::move(photos));
}

void openScreen(const NewMenuDO& notice, ui::NavigationController& nav, NoticeActions::Page page) {
    const Value& open = notice.msg["open"];
    const Value& ui = open["ui"];
    if (!ui.isText()) return;
    const std::string& key = ui.text();
    if (key == "common.viewText") {
        auto detail = std::make_shared<FDEtailViewController>();
        detail->setMenu(notice);
        push(detail, nav);
    } else if (key == "common.viewHtml") {
        // The text alone: no address to resolve it against and no bridge to the app.
        Screens::shared().webPageHtml(stackOf(nav), open["data"]["content"].stringValue());
    } else if (key == "common.viewWebpage") {
        const std::string url = open["data"]["url"].stringValue();
        if (page == NoticeActions::Page::Category) core::Log::line(format("url : %@", url));
        NoticeActions::openWebPage(url, nav);
    } else if (isNoticeNewFriendsKey(key)) {
        Screens::shared().friendRequests(stackOf(nav));
    } else if (key == "common.viewImages") {
        openNoticePictures(open["data"]);
    }
}

} // namespace

void NoticeActions::perform(const NewMenuDO& notice, ui::NavigationController& nav, Page page) {
    switch (notice.operationType.intValue()) {
    case 0:
        core::Log::line("do nothing!");
        break;
    case 1:
        core::Log::line("open the app!");
        core::Log::line(format("%@", notice.msg));
        processOperationTypeOpenApp(notice.msg, nav);
        break;
    case 2:
        openScreen(notice, nav, page);
        break;
    default:
        break;
    }
}

void NoticeActions::processOperationTypeOpenApp(const Value& payload, ui::NavigationController& nav) {
    const Value& app = payload["app"];
    if (app["platform"].isText() && app["platform"].text() == "web") {
        const std::string openUrl = app["openUrl"].stringValue();
        // The session id goes to the service's own pages only; another site's app opens as
        // it is, where the page's bridge does not serve it either.
        if (!isServiceURL(openUrl)) {
            core::Log::line(format("notice--不是本服务的地址，不带会话打开：%@", openUrl));
            openWebPage(openUrl, nav);
            return;
        }
        Screens::shared().webPage(stackOf(nav),
                                  AppEntryURL::make(openUrl, Util::getCurrentUserInfo()->ssid()));
        return;
    }
    core::Log::line("Jump to app store");
    // The store may open outside the app, or not at all here: the user is told what it is.
    const std::string name = app["name"].stringValue();
    std::make_shared<ui::AlertView>(name.empty() ? std::string(kNativeAppTitle) : name, kNativeAppMessage,
                                    nullptr, "确定")
        ->show();
    const Value& iosUrl = app["iosUrl"];
    if (!iosUrl.isText() || iosUrl.text().size() < 7) return;
    // The system opens http and https addresses only.
    if (!ui::Application::shared().openURL(iosUrl.text()))
        core::Log::line(format("notice--不是 http 或 https 地址，不打开：%@", iosUrl.text()));
}

bool NoticeActions::openWebPage(const std::string& url, ui::NavigationController& nav) {
    if (url.empty()) return false;
    // Another site's page shows too (the page gives it no bridge), but only a web address.
    if (!isServiceURL(url) && !ui::Application::shared().canOpenURL(url)) {
        core::Log::line(format("notice--不是 http 或 https 地址，不打开：%@", url));
        return false;
    }
    Screens::shared().webPage(stackOf(nav), url);
    return true;
}

} // namespace school
