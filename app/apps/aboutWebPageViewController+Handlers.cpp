// The native handlers of the page's bridge: the table, the answer format, and the handlers
// that are not about files or voice (those are in +Files.cpp and +Voice.cpp).
#include "apps/VQSScanViewController.h"
#include "apps/aboutWebPageViewController.h"
#include "common/images/PhotoBrowsing.h"
#include "common/navigation/Screens.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace school {

using foundation::format;
using foundation::Value;
using Page = aboutWebPageViewController;

namespace {

// One row of the handler table: the name the page calls, the text logged on each call, and the
// Page member that does the work. The member is called on whichever page registered the row.
struct WebPageHandlerEntry {
    const char* name;
    // Logged with the call's data when the handler is called.
    const char* logLine;
    // The member is called through a pointer to member, as `(self.get()->*entry.handler)`, so the
    // one static table serves every page instance.
    void (Page::*handler)(const Value& data, const Page::Respond& respond);
};

// In the order they are registered.
constexpr WebPageHandlerEntry kWebPageHandlers[] = {
    {"getVersion", "checkVersion", &Page::getVersion},
    {"chooseImage", "testObjcCallback called: %@", &Page::chooseImage},
    {"startRecord", "postWav called: %@", &Page::startRecord},
    {"post", "postHandle called: %@", &Page::post},
    {"playVoice", "playRecord called:%@", &Page::playVoice},
    {"stopVoice", "stopRecord called:%@", &Page::stopVoice},
    {"previewImage", "showPhotos called:%@", &Page::previewImage},
    {"getLocation", "takeCoord called:%@", &Page::getLocation},
    {"getNetworkType", "checkNetWork called:%@", &Page::getNetworkType},
    {"scanQRCode", "takeQcode called:%@", &Page::scanQRCode},
    {"makePhoneCall", "ringUp called:%@", &Page::makePhoneCall},
    {"createMenu", "createMenu called:%@", &Page::createMenu},
    {"dismissMenu", "dismissMenu called:%@", &Page::dismissMenu},
    {"downloadFile", "downloadFile called: %@", &Page::downloadFile},
    {"openUI", "openUI called: %@", &Page::openUI},
};

// The page is given keys with this prefix in place of real file paths. makeLocalFileKey appends 32
// hex digits, made from 16 random bytes.
constexpr const char* kLocalFileKeyPrefix = "dr://Documents/";

} // namespace

// The vector is built once, on the first call, from kWebPageHandlers in table order. Every later
// call returns that same vector, so the names always match what registerHandlers registers.
const std::vector<std::string>& Page::handlerNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : kWebPageHandlers)
            out.push_back(entry.name);
        return out;
    }();
    return names;
}

// Passed to the bridge as its default handler in initHandlAction. It only logs the data and always
// answers with the same fixed text.
void Page::defaultHandler(const Value& data, const PageScriptBridge::ResponseCallback& respond) {
    core::Log::line(format("ObjC received message from JS: %@", data));
    respond(Value("Response for message from ObjC"));
}

// Every native handler of the page is registered here, on each new bridge, in this order.
void Page::registerHandlers(PageScriptBridge& bridge) {
    // The closures hold a weak pointer so that the bridge does not keep the page alive. Once the
    // page is gone, a call is still logged but is not handled, and it gets no answer.
    std::weak_ptr<Page> weak = sharedAs<Page>();
    for (const auto& entry : kWebPageHandlers) {
        // Capturing `&entry` by reference is sound because kWebPageHandlers has static storage
        // duration and outlives every bridge.
        bridge.registerHandler(entry.name, [weak, &entry](const Value& data, const Respond& respond) {
            const std::string logLine = entry.logLine;
            // A log line without "%@" (getVersion's) is written as it stands. Every other line
            // gets the call's data formatted into it.
            core::Log::line(logLine.find("%@") == std::string::npos ? logLine : format(entry.logLine, data));
            if (auto self = weak.lock()) (self.get()->*entry.handler)(data, respond);
        });
    }
}

// Builds the status object and writes it as pretty JSON text. "data" is left out when it is nil or
// empty text. For example, bridgeAnswer("success", Value("2")) carries status and data, while
// bridgeAnswer("success") carries status alone. If writing fails, the answer is "{}".
std::string Page::bridgeAnswer(const std::string& status, const Value& data) {
    Value answer = Value::object({{"status", status}});
    if (!data.isNil() && !(data.isText() && data.text().empty())) answer.set("data", data);
    return foundation::json::write(answer, foundation::json::Style::Pretty).valueOr("{}");
}

std::string Page::makeLocalFileKey(const std::string& path) {
    // Random, so that two files of one second keep their own keys and no page guesses one.
    const std::string key = kLocalFileKeyPrefix + crypto::hex(crypto::randomBytes(16));
    // The key→path pair is stored in the current user's web data, so only that user's lookups
    // resolve it. The page sees the key, never the path.
    Util::getCurrentUserInfo()->web().webFileKeys.entry(key) = Value(path);
    return key;
}

// Looks the key up in the current user's mapping. An unknown key, a non-text value or an empty
// path all give nullopt.
std::optional<std::string> Page::pathOfLocalFileKey(const std::string& key) {
    const Value& path = Util::getCurrentUserInfo()->web().webFileKeys[key];
    if (!path.isText() || path.text().empty()) return std::nullopt;
    return path.text();
}

// True only for one non-empty path component: no '/', '\\', '..' or NUL, not ".", and not library,
// tmp or documents in any letter case. For example, "Documents" gives false through the lowercase
// match, and "a..b" gives false because it contains "..".
bool Page::isSafeFileName(const std::string& name) {
    const std::string lower = foundation::text::asciiLowercase(name);
    // The app's own folders keep their names.
    for (const char* own : {"library", "tmp", "documents"})
        if (lower == own) return false;
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Only digits, '+', '*' and '#' pass, and an empty string is refused. For example, "123-456" stops
// at '-', and a space fails the same way.
bool Page::isDialableNumber(const std::string& number) {
    if (number.empty()) return false;
    for (const char c : number)
        if (!(c >= '0' && c <= '9') && c != '+' && c != '*' && c != '#') return false;
    return true;
}

// Calls a JavaScript function of the page by name. It quietly does nothing before a bridge exists
// or when the name is empty, as with a menu entry or a startMethod that has none. The page's reply
// is only logged.
void Page::callPageHandler(const std::string& name, const Value& data) {
    if (!m_javascriptBridge || name.empty()) return;
    m_javascriptBridge->callHandler(name, data, [](const Value& answer) {
        core::Log::line(format("testJavascriptHandler responded: %@", answer));
    });
}

// --- Version and network

void Page::getVersion(const Value&, const Respond& respond) {
    respond(Value(bridgeAnswer("success", Value(kVersion))));
}

void Page::getNetworkType(const Value&, const Respond& respond) {
    // 0 not reachable, 2 Wi-Fi; a mobile network (1) is answered without "data", as the
    // service's pages know it.
    const std::int64_t status = Util::getCurrentUserInfo()->connection().networkStatus;
    if (status == 1) return respond(Value(bridgeAnswer("success")));
    // Any status other than 1 or 2 is reported as "0".
    respond(Value(bridgeAnswer("success", Value(status == 2 ? "2" : "0"))));
}

// --- Pictures full screen

void Page::previewImage(const Value& data, const Respond&) {
    // The call gets no answer. The browser opens at the first URL equal to "current". If there is
    // no match, or "urls" is not an array, nothing opens. For example, urls [a, b, a] with current
    // a opens at index 0.
    const Value& urls = data["urls"];
    if (!urls.isArray()) return;
    const std::string current = data["current"].stringValue();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        if (urls[i].stringValue() != current) continue;
        std::vector<ui::PhotoBrowserPhoto> photos;
        for (const auto& url : urls.items()) {
            core::Log::line(format("photo.url:%@", url));
            // Every URL goes into the browser, not only the ones from the match onward; the index
            // chooses the starting photo.
            photos.push_back({url.stringValue(), {}});
        }
        PhotoBrowsing::show(std::move(photos), i);
        // The first match opens it; the same address again would open a second browser.
        return;
    }
}

// --- Position

void Page::getLocation(const Value&, const Respond& respond) {
    // With location services off, the call is dropped and never answered.
    if (!media::LocationManager::locationServicesEnabled()) {
        core::Log::line("location services are off");
        return;
    }
    // A newer call takes the updates over; the older one hears no more.
    stopLocation();
    // The callback is kept and called again on every location update, so one getLocation call may
    // be answered many times, until stopLocation clears it.
    m_locationRespond = respond;
    m_mgr = std::make_unique<media::LocationManager>();
    m_mgr->setDelegate(sharedAs<Page>());
    m_mgr->setDesiredAccuracy(10);
    m_mgr->setDistanceFilter(10);
    m_mgr->requestWhenInUseAuthorization();
    m_mgr->startUpdatingLocation();
}

void Page::locationManagerDidUpdateLocations(media::LocationManager& manager,
                                             const std::vector<media::Location>& locations) {
    // Updates from a manager that has since been replaced, empty lists, and updates with no
    // pending call are all ignored. Only the list's last entry is reported.
    if (&manager != m_mgr.get() || locations.empty() || !m_locationRespond) return;
    const media::Location& location = locations.back();
    core::Log::line(format("纬度:%f", location.latitude));
    core::Log::line(format("经度:%f", location.longitude));
    core::Log::line(format("速度:%f", location.speed));
    // Latitude and longitude are cut to two decimals (39.9042 → "39.90"), and accuracy is the
    // fixed text "10". The object is written as JSON text and that text becomes the answer's
    // "data", so the page receives JSON inside JSON.
    const Value coordinates = Value::object({
        {"latitude", format("%.2f", location.latitude)},
        {"longitude", format("%.2f", location.longitude)},
        {"speed", format("%f", location.speed)},
        {"accuracy", "10"},
    });
    const std::string text =
        foundation::json::write(coordinates, foundation::json::Style::Pretty).valueOr("{}");
    m_locationRespond(Value(bridgeAnswer("success", Value(text))));
}

// Can be called any number of times. Clearing the callback makes the check in
// locationManagerDidUpdateLocations drop any late update.
void Page::stopLocation() {
    if (m_mgr) m_mgr->stopUpdatingLocation();
    m_mgr.reset();
    m_locationRespond = nullptr;
}

void Page::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    auto nav = navigationController();
    // Membership is checked by pointer identity across the navigation stack.
    bool onStack = false;
    if (nav)
        for (const auto& controller : nav->viewControllers())
            onStack = onStack || controller.get() == this;
    // Covered by another screen (the scan screen) it keeps its updates; closed, it stops them.
    if (!onStack) stopLocation();
}

// --- Scanning and calls

void Page::scanQRCode(const Value&, const Respond& respond) {
    // Without a navigation controller, no scan screen opens and the call is never answered.
    auto nav = navigationController();
    if (!nav) return;
    auto scan = std::make_shared<VQSScanViewController>();
    // Every copy of the completion closure shares this one flag, so only the first text read
    // answers the call.
    auto answered = std::make_shared<bool>(false);
    // The screen stays after its answer and may read again: the call is answered once.
    scan->setCompletionBlock([respond, answered](const std::string& text) {
        if (*answered) return;
        *answered = true;
        respond(Value(bridgeAnswer("success", Value(text))));
    });
    scan->setStyle(ScanViewStyle::corners(1, "CodeScan.bundle/qrcode_scan_light_green"));
    scan->setIsQQSimulator(true);
    nav->pushViewController(scan, true);
}

void Page::makePhoneCall(const Value& data, const Respond&) {
    const std::string number = data["number"].stringValue();
    if (!isDialableNumber(number)) {
        core::Log::line(format("ringUp refused, not a telephone number: %@", number));
        return;
    }
    if (!m_callWebview) m_callWebview = ui::WebView::create({});
    m_callWebview->loadRequest(format("tel://%@", number));
}

// --- Menus

void Page::createMenu(const Value& data, const Respond&) {
    // The page's list replaces the old one; anything that is not an array counts as empty. Two or
    // more entries give a button that opens showMenu. Exactly one entry gives a titled button that
    // calls its method directly. None removes the button.
    m_menuList = data["menus"].isArray() ? data["menus"] : Value::array({});
    std::weak_ptr<Page> weak = sharedAs<Page>();
    auto item = navigationItem();
    if (m_menuList.size() >= 2) {
        auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, 44, 44});
        button->setImage(graphics::Image::named("threePoint_normal"));
        button->setTag(kMenuButtonTag);
        button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto self = weak.lock()) self->showMenu();
        });
        item->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
    } else if (m_menuList.size() == 1) {
        const std::string title = m_menuList[0]["title"].stringValue();
        m_actionList = {{title, m_menuList[0]["method"].stringValue()}};
        item->setRightBarButtonItem(
            ui::BarButtonItem::withTitle(title, ui::BarButtonItem::Style::Bordered, weak, [weak, title] {
                auto self = weak.lock();
                if (!self) return;
                // The title is looked up at tap time in m_actionList as it then stands. If titles
                // repeat, the first matching method is called.
                for (const auto& [entryTitle, method] : self->m_actionList)
                    if (entryTitle == title) return self->callPageHandler(method, Value());
            }));
    } else {
        item->setRightBarButtonItem(nullptr);
    }
}

// m_actionList is rebuilt from m_menuList each time the menu opens, so taps always use the latest
// menu. With no window, nothing is shown.
void Page::showMenu() {
    auto window = view()->window();
    if (!window) return;
    m_actionList.clear();
    std::vector<ui::PopupMenuItem> items;
    std::weak_ptr<Page> weak = sharedAs<Page>();
    for (const auto& entry : m_menuList.items()) {
        const std::string title = entry["title"].stringValue();
        m_actionList.emplace_back(title, entry["method"].stringValue());
        items.push_back({title, nullptr, [weak, title] {
                             auto self = weak.lock();
                             if (!self) return;
                             for (const auto& [entryTitle, method] : self->m_actionList)
                                 if (entryTitle == title) return self->callPageHandler(method, Value());
                         }});
    }
    const double width = ui::Screen::main().size().width;
    // The menu is anchored near the top-right corner. x is the screen width minus 60; for example,
    // a width of 375 gives 315.
    ui::PopupMenu::showMenuInView(*window, {width - 60, 13, 20, 50}, std::move(items));
}

void Page::dismissMenu(const Value&, const Respond&) {
    // Only the button is removed. m_menuList stays, so no new list is needed for showMenu's data.
    navigationItem()->setRightBarButtonItem(nullptr);
}

// --- Native screens

void Page::openUI(const Value& data, const Respond&) {
    // None of these calls is answered. The three reset screens store their utype in the
    // registration data before opening, and the first match returns. Unknown names are ignored.
    // `nav` is passed on even when it is null.
    const std::string screen = data["ui"].stringValue();
    auto nav = navigationController();
    const struct {
        const char* ui;
        int utype;
    } resets[] = {{"dr.findPasswordXS", 4}, {"dr.findPasswordJZ", 1}, {"dr.findPasswordJS", 2}};
    for (const auto& reset : resets) {
        if (screen != reset.ui) continue;
        Util::getRegData()->regInfo.set("utype", Value(reset.utype));
        Screens::shared().passwordReset(nav, reset.utype);
        return;
    }
    if (screen == "dr.viewPerson") {
        Screens::shared().personCard(nav, data["data"]["uid"].stringValue());
    } else if (screen == "dr.feedback") {
        Screens::shared().feedback(nav);
    }
}

} // namespace school
