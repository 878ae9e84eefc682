#pragma once

#include "home/NewMenuDO.h"
#include "platform/foundation/Value.h"

#include <string>

namespace ui {
class NavigationController;
}

namespace school {

// What opening a notice does, by its operation type: nothing (0), its app (1), or the
// screen its UI key names (2); and what a tap on a banner picture opens. Each screen opened
// is pushed, animated and without the bottom bar, on the navigation controller given.
//
// Addresses from notices and banners open in the in-app web page when they are http or https;
// only an app address on one of the service's own origins gets the session id, and the page's
// bridge serves only those origins. Addresses handed to the system must be http or https.
class NoticeActions {
public:
    // The message home and the category pages (the latter log a web page's address).
    enum class Page { Home, Category };
    // What a notice of an app to install says (titled by the app's name, when it has one).
    static constexpr const char* kNativeAppTitle = "手机应用";
    static constexpr const char* kNativeAppMessage = "这是需要安装在手机上的应用，请到应用商店下载安装。";

    NoticeActions() = delete;

    static void perform(const NewMenuDO& notice, ui::NavigationController& nav, Page page);
    // Action 1, with the notice's payload: a web app in the in-app web page, a native one by
    // its store address, with an alert that says what it is.
    static void processOperationTypeOpenApp(const foundation::Value& payload, ui::NavigationController& nav);
    // The link of a banner picture or a notice in the in-app web page; false when it was not
    // opened (empty, or neither the service's own nor http or https).
    static bool openWebPage(const std::string& url, ui::NavigationController& nav);
};

} // namespace school
