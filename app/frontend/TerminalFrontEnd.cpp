#include "frontend/TerminalFrontEnd.h"

#include "apps/GridEditViewController.h"
#include "apps/newAppViewController.h"
#include "common/navigation/Screens.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/Toast.h"
#include "contacts/PersonDetailViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/media/Camera.h"
#include "platform/media/LocationManager.h"
#include "platform/media/QRCode.h"
#include "platform/ui/Application.h"
#include "platform/ui/Frames.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace school {

namespace {

// After an action the real loop runs until no timer is due sooner than this, so that what the
// action set off on a short timer (a request sent after a pause, a push after an alert) has
// begun before the command waits for the screens to rest...
constexpr double kShortTimerSeconds = 0.5;
// ...but no longer than this: short on purpose, as a timer that repeats at short intervals (a
// countdown) is always due soon and so runs this wait to its end.
constexpr double kShortTimersWait = 2.0;
// Views' own animations (a picker sliding up, a toast fading) are waited for this long at most:
// short on purpose, as a screen that animates on its own for good (a banner carousel) runs this
// wait to its end, and is at rest enough to read.
constexpr double kAnimationWait = 3.0;

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// An argument in double quotes may keep leading or trailing blanks; the quotes go.
std::string unquote(const std::string& arg) {
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') return arg.substr(1, arg.size() - 2);
    return arg;
}

} // namespace

TerminalFrontEnd::TerminalFrontEnd(std::shared_ptr<ui::Window> window, core::RunLoop& loop, std::ostream& out,
                                   core::Duration waitBound)
    : m_driver(std::move(window)), m_loop(loop), m_out(out), m_waitBound(waitBound) {}

std::string TerminalFrontEnd::helpText() {
    return "Commands:\n"
           "  tap TEXT          tap the view showing TEXT, or a selector (Button'OK', #12,\n"
           "                    Class/Label~'part'); SELECTOR[N] taps the N-th match, from 1;\n"
           "                    waits up to 3 minutes for it to show; in a web page, the link\n"
           "                    or button that reads TEXT\n"
           "  doubletap TEXT    tap the view showing TEXT twice in quick succession\n"
           "  drag TEXT to TEXT hold a finger on the first, move it onto the second and let go\n"
           "  type TEXT         type TEXT into the focused input (tap the input first)\n"
           "  key return        press the keyboard's return key in the focused input (a number\n"
           "                    pad has none)\n"
           "  key backspace     press the keyboard's delete key: deletes the character before\n"
           "                    the cursor in the focused input\n"
           "  hold TEXT SECONDS hold a finger on the view showing TEXT that long (hold to talk)\n"
           "  longpress TEXT    hold a finger on the view showing TEXT for a second (copy menus)\n"
           "  press N           press alert button N (0 is the first), or press TITLE\n"
           "  swipe DIRECTION   drag a finger from the middle of the screen left, right, up or\n"
           "                    down (swipe left turns to the next page); fails when nothing moved\n"
           "  back              go back one screen (or close a presented one); does nothing on a\n"
           "                    tab's first screen or the log-in screen\n"
           "  chat ID [TYPE]    open the conversation with user ID (TYPE 0) or group ID (TYPE 1)\n"
           "                    on the chat tab, as the chat tab's rows do\n"
           "  notifications on|off  allow or forbid the app's notifications in the system settings\n"
           "                    (the app goes to the background and comes back meanwhile)\n"
           "  calls             list the telephone addresses the app has offered to dial\n"
           "  location on|off|deny  switch location services on or off, or refuse the app's use\n"
           "  person ID         open the person card of user ID on the chat tab\n"
           "  open SCREEN       open a screen no tab leads to on the apps tab: newApp (the apps\n"
           "                    in the draggable grid) or gridEdit (the apps in the editable grid)\n"
           "  camera FILE|DIR   put a picture (or a folder of pictures, shown in turn) in front\n"
           "                    of the camera; $NAME and ${NAME} are taken from the environment;\n"
           "                    camera none covers the lens\n"
           "  scan TEXT         hold a QR code of TEXT in front of the camera\n"
           "  wait [SECONDS]    let the app run that long (without SECONDS: until nothing is ready)\n"
           "  expect TEXT       fail unless TEXT shows whole (waits up to 3 minutes for it) or a\n"
           "                    toast said it since the last action; a selector (#104,\n"
           "                    Button'OK', Label~'part') for a view without a text of its own,\n"
           "                    {STATE} for a state the dump tells (WebView{starting}: a web\n"
           "                    page whose browser engine is still starting)\n"
           "  count N TEXT      fail unless TEXT shows exactly N times, read as expect reads it\n"
           "                    (waits up to 3 minutes); a selector counts the views it finds\n"
           "  page              print the web page on show: its title and its text\n"
           "  shot FILE.png     save a screenshot\n"
           "  dump              print the screen\n"
           "  help              this list\n"
           "  quit              end the program\n"
           "Lines starting with # are comments.\n";
}

TerminalFrontEnd::Outcome TerminalFrontEnd::fail(const std::string& message) {
    m_out << "error: " << message << "\n" << std::flush;
    return Outcome::Failed;
}

void TerminalFrontEnd::readWebPages() {
    // Each page's reading asked for now; a page that keeps changing (an animation) is read
    // again and again, and only this reading is waited for.
    std::vector<std::pair<std::shared_ptr<ui::WebView>, std::uint64_t>> readings;
    for (const auto& view : m_driver.findAll("WebView")) {
        auto web = std::dynamic_pointer_cast<ui::WebView>(view);
        // A page whose engine is still starting shows nothing yet.
        if (!web || !web->isBrowser() || web->isEngineStarting()) continue;
        readings.emplace_back(web, web->readingsDone() + (web->isRefreshing() ? 2 : 1));
        web->refreshDocument();
    }
    m_loop.runUntil(
        [&] {
            return std::all_of(readings.begin(), readings.end(), [](const auto& reading) {
                return reading.first->readingsDone() >= reading.second;
            });
        },
        m_waitBound);
}

void TerminalFrontEnd::printScreen() {
    readWebPages();
    m_out << m_driver.dump() << std::flush;
    // The person has seen the screen: what waited for it may run (ui::Frames).
    ui::Frames::shown();
}

TerminalFrontEnd::Outcome TerminalFrontEnd::execute(const std::string& rawLine) {
    const std::string line = trim(rawLine);
    if (line.empty() || line.front() == '#') return Outcome::Ok;
    const auto space = line.find_first_of(" \t");
    const std::string command = line.substr(0, space);
    const std::string arg = space == std::string::npos ? std::string() : trim(line.substr(space));

    // What toasts said before an action no longer counts after it.
    static const std::set<std::string> looks{"help", "dump", "wait", "expect", "page", "count", "shot"};
    if (!looks.contains(command)) m_toasts.clear();

    // The screen the action leads to, once it rests: the next command never touches a
    // screen still sliding in.
    auto settleAndPrint = [&] {
        m_loop.runUntil(
            [&] {
                noteToasts();
                return m_loop.nextDeadline() - m_loop.now() > core::seconds(kShortTimerSeconds);
            },
            core::seconds(kShortTimersWait));
        m_driver.settle();
        if (auto outcome = waitForRest(); outcome != Outcome::Ok) return outcome;
        printScreen();
        return Outcome::Ok;
    };

    if (command == "help") {
        m_out << helpText();
        return Outcome::Ok;
    }
    if (command == "quit" || command == "exit") return Outcome::Quit;
    if (command == "dump") {
        printScreen();
        return Outcome::Ok;
    }
    if (command == "tap") {
        if (arg.empty()) return fail("tap needs a text or a selector");
        if (auto outcome = tap(unquote(arg)); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "doubletap") {
        if (arg.empty()) return fail("doubletap needs a text or a selector");
        if (auto outcome = doubleTap(unquote(arg)); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "type") {
        if (!m_driver.type(unquote(arg))) return fail("nothing to type into: tap an input first");
        return settleAndPrint();
    }
    if (command == "key") {
        if (arg != "return" && arg != "backspace") return fail("key takes return or backspace");
        if (m_driver.hasAlert()) return fail("an alert shows: press one of its buttons first");
        auto* input = m_driver.focusedInput();
        if (!input) return fail("no input has the focus: tap one first");
        if (arg == "backspace") {
            m_driver.deleteBackward();
        } else {
            if (!ui::hasReturnKey(input->keyboardType()))
                return fail("the focused input's keyboard is a number pad, which has no return key");
            m_driver.pressReturn();
        }
        return settleAndPrint();
    }
    if (command == "longpress") {
        if (arg.empty()) return fail("longpress needs a text or a selector");
        if (auto outcome = hold(unquote(arg), 1.0); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "hold") {
        const auto space = arg.find_last_of(" \t");
        const auto seconds = space == std::string::npos ? std::nullopt : parseNumber(arg.substr(space + 1));
        if (!seconds || *seconds <= 0 || *seconds > 60)
            return fail("hold takes a text and the seconds to hold, up to 60");
        if (auto outcome = hold(unquote(trim(arg.substr(0, space))), *seconds); outcome != Outcome::Ok)
            return outcome;
        return settleAndPrint();
    }
    if (command == "press") {
        if (!m_driver.hasAlert()) return fail("no alert shows");
        const auto index = parseNumber(arg);
        const bool pressed = index ? m_driver.pressAlertButton(static_cast<int>(*index))
                                   : m_driver.pressAlertButton(unquote(arg));
        if (!pressed) return fail("the alert has no button " + arg);
        return settleAndPrint();
    }
    if (command == "swipe") {
        if (auto outcome = swipe(arg); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "back") {
        if (auto outcome = back(); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "scan") {
        if (auto outcome = scan(unquote(arg)); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "camera") {
        if (auto outcome = camera(unquote(arg)); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "chat") {
        if (auto outcome = openChat(arg); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "notifications") {
        if (arg != "on" && arg != "off") return fail("notifications takes on or off");
        // As a person does it: out to the system settings, the switch, and back.
        auto& app = ui::Application::shared();
        app.enterBackground();
        app.setUserNotificationTypes(arg == "on" ? ui::UserNotificationType::All
                                                 : ui::UserNotificationType::None);
        app.enterForeground();
        return settleAndPrint();
    }
    if (command == "location") {
        auto& location = media::LocationServices::current();
        if (arg == "on" || arg == "off") {
            location.enabled = arg == "on";
            if (arg == "on" && location.status == media::LocationAuthorization::Denied) {
                location.answer = media::LocationAuthorization::AuthorizedWhenInUse;
                location.status = location.answer;
            }
        } else if (arg == "deny") {
            location.answer = media::LocationAuthorization::Denied;
            if (location.status != media::LocationAuthorization::NotDetermined)
                location.status = location.answer;
        } else {
            return fail("location takes on, off or deny");
        }
        return settleAndPrint();
    }
    if (command == "calls") {
        for (const auto& url : ui::Application::shared().telephoneURLs())
            m_out << url << "\n";
        m_out << std::flush;
        return Outcome::Ok;
    }
    if (command == "drag") {
        const auto split = arg.find(" to ");
        if (split == std::string::npos) return fail("drag takes TEXT to TEXT");
        const std::string from = trim(arg.substr(0, split));
        const std::string to = unquote(trim(arg.substr(split + 4)));
        if (from.empty() || to.empty()) return fail("drag takes TEXT to TEXT");
        if (auto outcome = drag(unquote(from), to); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "open") {
        if (auto outcome = openScreen(arg); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "person") {
        if (auto outcome = openPerson(arg); outcome != Outcome::Ok) return outcome;
        return settleAndPrint();
    }
    if (command == "wait") {
        if (auto outcome = wait(arg); outcome != Outcome::Ok) return outcome;
        printScreen();
        return Outcome::Ok;
    }
    if (command == "expect") return expect(unquote(arg));
    if (command == "page") return printPage();
    if (command == "count") return count(arg);
    if (command == "shot") {
        if (arg.empty()) return fail("shot needs a file name");
        if (auto status = m_driver.screenshot(unquote(arg)); !status)
            return fail("screenshot failed: " + status.error().message);
        ui::Frames::shown();
        m_out << "saved " << unquote(arg) << "\n";
        return Outcome::Ok;
    }
    return fail("unknown command '" + command + "' (help lists them)");
}

TerminalFrontEnd::Outcome TerminalFrontEnd::swipe(const std::string& direction) {
    auto& window = m_driver.window();
    window.layoutIfNeeded();
    const ui::Rect bounds = window.bounds();
    ui::Point translation;
    if (direction == "left")
        translation = {-bounds.width() * 0.6, 0};
    else if (direction == "right")
        translation = {bounds.width() * 0.6, 0};
    else if (direction == "up")
        translation = {0, -bounds.height() * 0.5};
    else if (direction == "down")
        translation = {0, bounds.height() * 0.5};
    else
        return fail("swipe needs a direction: left, right, up or down");
    // A finger goes down in the middle of the screen, on whatever shows there, as a person's
    // would; a swipe that changed nothing on the screen is no success.
    const ui::Point start{bounds.midX(), bounds.midY()};
    auto view = window.hitTest(start);
    if (!view) return fail("nothing to swipe in the middle of the screen");
    const std::string before = m_driver.dump();
    m_driver.panAt(start, translation);
    if (m_driver.dump() == before)
        return fail("the swipe moved nothing: the " + view->className() +
                    " in the middle of the screen kept the finger");
    return Outcome::Ok;
}

std::shared_ptr<ui::View> TerminalFrontEnd::touchTarget(const std::string& arg) {
    // What is not there yet (a list still loading) or still covered (by a wait view) is
    // waited for, as a person would.
    std::shared_ptr<ui::View> view;
    m_loop.runUntil(
        [&] {
            view = findTapTarget(arg);
            return m_driver.isTappable(view);
        },
        m_waitBound);
    if (!view) fail(explainMissing(arg));
    return view;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::drag(const std::string& arg, const std::string& to) {
    auto view = touchTarget(arg);
    if (!view) return Outcome::Failed;
    auto target = touchTarget(to);
    if (!target) return Outcome::Failed;
    auto centre = [](const ui::View& v) {
        const ui::Rect b = v.bounds();
        return v.convertPoint({b.midX(), b.midY()}, nullptr);
    };
    auto& window = m_driver.window();
    const ui::Point start = centre(*view);
    const ui::Point end = centre(*target);
    window.touchDown(start);
    m_loop.runUntil([] { return false; }, core::seconds(kHoldSeconds));
    // In small steps, as a finger moves, each given its turn of the loop.
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        window.touchMove({start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps});
        m_driver.settle();
    }
    window.touchUp(end);
    m_driver.settle();
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::tap(const std::string& arg) {
    auto view = touchTarget(arg);
    if (!view) return Outcome::Failed;
    // A text of a web page: the page's link or button that shows it, through the engine.
    if (auto web = std::dynamic_pointer_cast<ui::WebView>(view); web && web->isBrowser()) {
        const auto texts = web->texts();
        if (std::find(texts.begin(), texts.end(), arg) != texts.end()) {
            std::optional<bool> tapped;
            web->tapText(arg, [&](bool t) { tapped = t; });
            m_loop.runUntil([&] { return tapped.has_value(); }, m_waitBound);
            if (!tapped.value_or(false))
                return fail("the web page shows nothing to tap that reads '" + arg + "'");
            return Outcome::Ok;
        }
    }
    if (!m_driver.tap(view)) return fail("'" + arg + "' is covered or does not take taps");
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::doubleTap(const std::string& arg) {
    auto view = touchTarget(arg);
    if (!view) return Outcome::Failed;
    m_driver.window().layoutIfNeeded();
    const ui::Point at = view->convertRect(view->bounds(), nullptr).center();
    if (!m_driver.tap(view)) return fail("'" + arg + "' is covered or does not take taps");
    // Real time: what the first tap started (a request, a slide) goes on meanwhile.
    m_loop.runUntil([] { return false; }, core::seconds(kDoubleTapGap));
    m_driver.tapAt(at);
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::hold(const std::string& arg, double seconds) {
    auto view = touchTarget(arg);
    if (!view) return Outcome::Failed;
    auto& window = m_driver.window();
    window.layoutIfNeeded();
    const ui::Point at = view->convertRect(view->bounds(), nullptr).center();
    window.touchDown(at);
    // Real time: a voice recording needs it to pass.
    m_loop.runUntil([] { return false; }, core::seconds(seconds));
    window.touchUp(at);
    m_driver.settle();
    return Outcome::Ok;
}

std::string TerminalFrontEnd::explainMissing(const std::string& arg) {
    // The visible tree is all the driver searches: look through the hidden parts too, so that
    // a text in a view that is hidden (a page behind, a panel not shown) is told apart.
    const ui::test::Query exact = ui::test::Query::byText(arg);
    int hidden = 0;
    std::vector<const ui::View*> pending{&m_driver.window()};
    while (!pending.empty()) {
        const ui::View* view = pending.back();
        pending.pop_back();
        if (exact.matches(*view) && !m_driver.isVisible(*view)) ++hidden;
        for (const auto& sub : view->subviews())
            pending.push_back(sub.get());
    }
    std::string message = hidden > 0 ? "'" + arg + "' is only in " + std::to_string(hidden) +
                                           " hidden view(s), which cannot be tapped"
                                     : "nothing shows '" + arg + "'";
    // Views that show the text as a part of theirs, by the selector that taps each.
    std::vector<std::string> selectors;
    std::map<std::string, int> seen;
    for (const auto& view : m_driver.findAll({ui::test::Query::containingText(arg)})) {
        const std::string selector = view->className() + "~'" + arg + "'";
        const int n = ++seen[selector];
        if (selectors.size() < 6)
            selectors.push_back(n == 1 ? selector : selector + "[" + std::to_string(n) + "]");
    }
    if (!selectors.empty()) {
        message += "; shown as a part of a text, these would tap:";
        for (const auto& selector : selectors)
            message += " " + selector;
    }
    return message;
}

std::shared_ptr<ui::View> TerminalFrontEnd::findTapTarget(const std::string& arg) {
    // A view showing exactly that text first, as a person reads the screen; then a selector.
    auto view = m_driver.find({ui::test::Query::byText(arg)});
    // SELECTOR[N]: the N-th match (from 1), for views that show no text of their own.
    if (!view && arg.size() > 3 && arg.back() == ']') {
        if (const auto open = arg.rfind('['); open != std::string::npos && open > 0) {
            const auto n = parseNumber(arg.substr(open + 1, arg.size() - open - 2));
            const auto all = m_driver.findAll(arg.substr(0, open));
            if (n && *n >= 1 && *n <= static_cast<double>(all.size()) && *n == static_cast<int>(*n))
                view = all[static_cast<std::size_t>(*n) - 1];
        }
    }
    if (!view) {
        if (const auto path = ui::test::parseSelector(arg); !path.empty()) view = m_driver.find(path);
    }
    if (!view) view = m_driver.find({ui::test::Query::containingText(arg)});
    return view;
}

std::shared_ptr<ui::ViewController> TerminalFrontEnd::shownController(Shown* shown) {
    // Follow what shows from the root: presented controllers, the selected tab, the top of
    // each stack; the last stack deeper than its root is the one to pop.
    auto current = m_driver.window().rootViewController();
    Shown found;
    for (int guard = 0; current && guard < 64; ++guard) {
        if (auto presented = current->presentedViewController()) {
            found.presented = presented;
            found.poppable.reset();
            current = presented;
            continue;
        }
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(current)) {
            if (nav->viewControllers().size() > 1) found.poppable = nav;
            current = nav->topViewController();
            continue;
        }
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(current)) {
            // A tab's first screen has no way back: the stack under the tab bar is not this
            // screen's to pop (it would leave for the log-in screen without a log-out).
            found.poppable.reset();
            current = tabs->selectedViewController();
            continue;
        }
        break;
    }
    if (shown) *shown = found;
    return current;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::back() {
    Shown shown;
    shownController(&shown);
    if (shown.poppable) {
        shown.poppable->popViewController(true);
        return Outcome::Ok;
    }
    if (shown.presented) {
        shown.presented->dismissViewController(true);
        return Outcome::Ok;
    }
    // As the window's Escape there: nothing happens, and that is no failure.
    m_out << "nothing to go back from\n";
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::scan(const std::string& text) {
    if (text.empty()) return fail("scan needs the text of a code");
    // A code on a sheet of paper in a 640 x 480 frame, as a phone sees it when the person aims
    // it into the scan frame (which stands a little above the middle of the screen).
    constexpr graphics::Size kFrame{640, 480};
    constexpr double kCode = 180;
    constexpr double kAimedUp = 40;
    auto code =
        media::QRCode::create(text, {kCode, kCode}, graphics::Color::black(), graphics::Color::white());
    if (!code) return fail("the text does not fit a QR code");
    graphics::Painter painter(kFrame);
    painter.fillRect({0, 0, kFrame.width, kFrame.height}, graphics::Color::white(0.9));
    painter.drawImage(*code,
                      {(kFrame.width - kCode) / 2, (kFrame.height - kCode) / 2 - kAimedUp, kCode, kCode});
    media::Camera::shared().showPicture(painter.toImage());
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::camera(const std::string& arg) {
    if (arg.empty()) return fail("camera needs a picture file, a folder or none");
    if (arg == "none") {
        // The lens covered: a black frame, nothing to read.
        media::Camera::shared().showPicture(graphics::Image::create(640, 480, 1.0, graphics::Color::black()));
        return Outcome::Ok;
    }
    // Scripts name files of the stand-in's data folder through the environment.
    std::string path;
    for (std::size_t i = 0; i < arg.size();) {
        if (arg[i] != '$') {
            path += arg[i++];
            continue;
        }
        const bool braced = i + 1 < arg.size() && arg[i + 1] == '{';
        std::size_t end = i + (braced ? 2 : 1);
        while (end < arg.size() && (std::isalnum(static_cast<unsigned char>(arg[end])) || arg[end] == '_'))
            ++end;
        const std::string name = arg.substr(i + (braced ? 2 : 1), end - i - (braced ? 2 : 1));
        if (name.empty() || (braced && (end >= arg.size() || arg[end] != '}')))
            return fail("camera: a $ not followed by a variable's name in " + arg);
        const char* value = std::getenv(name.c_str());
        if (!value) return fail("camera: $" + name + " is not set");
        path += value;
        i = end + (braced ? 1 : 0);
    }
    if (!foundation::FileManager::exists(path)) return fail("camera: no such picture or folder: " + path);
    media::Camera::shared().setSource(path);
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::count(const std::string& arg) {
    const auto space = arg.find_first_of(" \t");
    const auto wanted = parseNumber(arg.substr(0, space));
    const std::string text = space == std::string::npos ? std::string() : unquote(trim(arg.substr(space)));
    if (!wanted || *wanted < 0 || text.empty()) return fail("count takes a number and a text");
    // A list still filling or emptying is waited for, bounded as an expect is.
    std::ptrdiff_t shown = 0;
    m_driver.settle();
    m_loop.runUntil(
        [&] {
            shown = timesShown(text);
            return static_cast<double>(shown) == *wanted;
        },
        m_waitBound);
    if (static_cast<double>(shown) == *wanted) {
        m_out << "ok: '" << text << "' shows " << shown << " times\n" << std::flush;
        return Outcome::Ok;
    }
    printScreen();
    return fail("'" + text + "' shows " + std::to_string(shown) + " times, not " + arg.substr(0, space));
}

TerminalFrontEnd::Outcome TerminalFrontEnd::openChat(const std::string& arg) {
    const auto space = arg.find_first_of(" \t");
    const std::string destId = arg.substr(0, space);
    const std::string destType = space == std::string::npos ? "0" : trim(arg.substr(space));
    const bool digits = !destId.empty() && std::all_of(destId.begin(), destId.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || (destType != "0" && destType != "1"))
        return fail("chat takes an id and 0 (person) or 1 (group)");
    std::string problem;
    auto stack = chatStack(problem);
    if (!stack) return fail(problem);
    // Opening reads the conversation: its count leaves the total.
    UnreadCounts::current().markRead(UnreadCounts::keyOf(destId));
    // Titled as the chat tab's row titles it: the group's name or the person's nickname, as
    // far as they are known; else the id.
    auto user = Util::getCurrentUserInfo();
    const foundation::Value& known = destType == "1" ? user->contacts().groupInfoDic[destId]["name"]
                                                     : user->contacts().UidNickInfoDic[destId];
    const std::string title = known.isText() && !known.text().empty() ? known.text() : destId;
    Screens::shared().conversation(stack, destId, destType, title);
    return Outcome::Ok;
}

std::shared_ptr<ui::NavigationController> TerminalFrontEnd::chatStack(std::string& problem) {
    return tabStack(1, "chat", problem);
}

std::shared_ptr<ui::NavigationController>
TerminalFrontEnd::tabStack(std::size_t index, const std::string& name, std::string& problem) {
    // The main tab bar is the top of the root navigation stack once logged in.
    std::shared_ptr<ui::TabBarController> tabs;
    if (auto root =
            std::dynamic_pointer_cast<ui::NavigationController>(m_driver.window().rootViewController()))
        tabs = std::dynamic_pointer_cast<ui::TabBarController>(root->topViewController());
    if (!tabs || tabs->viewControllers().size() <= index) {
        problem = "log in first: there is no " + name + " tab";
        return nullptr;
    }
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[index]);
    if (!stack) {
        problem = "the " + name + " tab has no navigation stack";
        return nullptr;
    }
    tabs->setSelectedIndex(static_cast<int>(index));
    return stack;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::openScreen(const std::string& arg) {
    std::shared_ptr<ui::ViewController> screen;
    if (arg == "newApp")
        screen = std::make_shared<newAppViewController>();
    else if (arg == "gridEdit")
        screen = std::make_shared<GridEditViewController>();
    else
        return fail("open takes newApp or gridEdit");
    std::string problem;
    auto stack = tabStack(2, "apps", problem);
    if (!stack) return fail(problem);
    screen->setHidesBottomBarWhenPushed(true);
    stack->pushViewController(screen, true);
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::openPerson(const std::string& arg) {
    const bool digits =
        !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return fail("person takes a user id");
    std::string problem;
    auto stack = chatStack(problem);
    if (!stack) return fail(problem);
    stack->pushViewController(PersonDetailViewController::initWithUID(arg), true);
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::wait(const std::string& arg) {
    if (arg.empty()) {
        m_driver.settle();
        return Outcome::Ok;
    }
    const auto seconds = parseNumber(arg);
    if (!seconds || *seconds < 0 || *seconds > 3600) return fail("wait takes seconds from 0 to 3600");
    m_loop.runUntil(
        [&] {
            noteToasts();
            return false;
        },
        core::seconds(*seconds));
    m_driver.settle();
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::waitForRest() {
    // A push, pop, presentation or dismissal takes 0.35 s on the clock: one still under way
    // at the bound has stuck.
    const auto resting = [&] {
        noteToasts();
        return !m_driver.isTransitioning();
    };
    if (m_loop.runUntil(resting, m_waitBound)) {
        m_loop.runUntil(
            [&] {
                noteToasts();
                return ui::View::animationsInFlight() == 0;
            },
            core::seconds(kAnimationWait));
        m_driver.settle();
        return Outcome::Ok;
    }
    printScreen();
    return fail("the screens are still changing");
}

void TerminalFrontEnd::noteToasts() {
    std::function<void(const ui::View&, std::set<std::string>*)> walk = [&](const ui::View& view,
                                                                            std::set<std::string>* said) {
        if (said)
            for (const auto& text : view.texts())
                said->insert(text);
        for (const auto& sub : view.subviews()) {
            auto* toastSaid = said;
            if (!toastSaid && dynamic_cast<const ToastView*>(sub.get()))
                toastSaid = &m_toasts[std::weak_ptr<const ui::View>(sub)];
            walk(*sub, toastSaid);
        }
    };
    walk(m_driver.window(), nullptr);
}

std::ptrdiff_t TerminalFrontEnd::timesShown(const std::string& text) {
    const auto texts = m_driver.readableTexts();
    std::ptrdiff_t shown = std::count(texts.begin(), texts.end(), text);
    // A toast still on show is among the texts already.
    noteToasts();
    for (const auto& [toast, said] : m_toasts) {
        const auto view = toast.lock();
        if (said.contains(text) && !(view && m_driver.isVisible(*view))) ++shown;
    }
    // A view without a text of its own (a tab's red dot) by its selector: "#104".
    if (shown == 0)
        if (auto path = ui::test::parseSelector(text); !path.empty()) {
            // A selector's text too is what the view shows.
            for (auto& query : path)
                query.asDrawn = true;
            shown = static_cast<std::ptrdiff_t>(m_driver.findAll(path).size());
        }
    return shown;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::printPage() {
    auto web = m_driver.findAs<ui::WebView>("WebView");
    if (!web) return fail("no web page shows");
    readWebPages();
    m_out << "title: " << web->title() << "\n" << web->document().text << "\n" << std::flush;
    return Outcome::Ok;
}

TerminalFrontEnd::Outcome TerminalFrontEnd::expect(const std::string& text) {
    if (text.empty()) return fail("expect needs a text");
    auto shows = [&] {
        if (timesShown(text) > 0) return true;
        // A web page's script may change what it shows after its load: read it again.
        if (auto web = m_driver.findAs<ui::WebView>("WebView")) web->refreshDocument();
        return false;
    };
    if (m_loop.runUntil(shows, m_waitBound)) {
        // A screen that brought the text may still be sliding in: wait until it rests.
        if (auto outcome = waitForRest(); outcome != Outcome::Ok) return outcome;
        m_out << "ok: '" << text << "' shows\n" << std::flush;
        return Outcome::Ok;
    }
    printScreen();
    return fail("expected '" + text + "' to show");
}

int TerminalFrontEnd::runScript(std::istream& in, const std::string& name) {
    m_driver.settle();
    printScreen();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string command = trim(line);
        if (command.empty() || command.front() == '#') continue;
        m_out << "> " << command << "\n";
        switch (execute(command)) {
        case Outcome::Ok:
            break;
        case Outcome::Quit:
            return 0;
        case Outcome::Failed:
            m_out << name << ":" << number << ": failed: " << command << "\n" << std::flush;
            return 1;
        }
    }
    return 0;
}

int TerminalFrontEnd::runRepl(std::istream& in) {
    // The reader thread hands lines over; the app keeps running on this thread meanwhile.
    struct Shared {
        std::mutex mutex;
        std::deque<std::string> lines;
        bool ended = false;
        bool stopped = false; // the loop may be gone: post nothing more
    };
    auto shared = std::make_shared<Shared>();
    core::RunLoop* loop = &m_loop;
    std::thread reader([shared, loop, &in] {
        std::string line;
        while (true) {
            const bool got = static_cast<bool>(std::getline(in, line));
            std::lock_guard lock(shared->mutex);
            if (shared->stopped) return;
            if (got)
                shared->lines.push_back(line);
            else
                shared->ended = true;
            loop->post([] {}); // wakes the loop
            if (!got) return;
        }
    });
    // The thread may sit in a blocking read when the user quits: let it go with the process.
    reader.detach();

    m_driver.settle();
    printScreen();
    m_out << "Type help for the commands.\n> " << std::flush;
    int status = 0;
    while (true) {
        m_loop.runUntil(
            [&] {
                std::lock_guard lock(shared->mutex);
                return !shared->lines.empty() || shared->ended;
            },
            core::seconds(3600));
        std::string line;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->lines.empty()) {
                if (shared->ended) break;
                continue;
            }
            line = std::move(shared->lines.front());
            shared->lines.pop_front();
        }
        const Outcome outcome = execute(line);
        if (outcome == Outcome::Quit) break;
        status = outcome == Outcome::Failed ? 1 : 0;
        m_out << "> " << std::flush;
    }
    std::lock_guard lock(shared->mutex);
    shared->stopped = true;
    return status;
}

} // namespace school
