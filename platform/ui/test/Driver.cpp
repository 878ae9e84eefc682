/*
 * Finds views in the window's shown tree by selector paths, sends touches, keys, alert presses and
 * scroll drags to them, and describes the tree as text. parseSelector turns a selector into Query
 * steps. collect then walks subviews in order, matching each step and descending to look for the
 * next. It skips views that do not show and views that are their parent's own part, the same
 * filter the dump and text walks use. Each action that goes ahead ends with settle, which runs the
 * current run loop until idle and lays the window out, so a test reads the state after the
 * action's posted work.
 */
#include "platform/ui/test/Driver.h"

#include "platform/core/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/DriverHooks.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace ui::test {

namespace {

// A view shows when it is not hidden and its alpha is at least 0.01. Each walk here applies this
// to every subview before descending, so a hidden view's whole subtree is skipped.
bool shows(const View& v) {
    return !v.isHidden() && v.alpha() >= 0.01;
}

// Rounds to three decimals for the dump, e.g. 12.34567 becomes 12.346. A result equal to zero,
// including -0.0 from rounding -0.0004, is passed as plain 0, so it never prints as -0.
std::string number(double v) {
    const double rounded = std::round(v * 1000) / 1000;
    return foundation::shortestDecimal(rounded == 0 ? 0 : rounded);
}

// Escapes newlines as \n and double quotes as \" so each view stays on one dump line. Other
// characters, backslashes included, pass unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

// What a label draws where its text does not fit, and the lines a text view shows whole where
// it does not show them all; nothing when the view shows its whole text.
std::optional<std::string> cutText(const View& view) {
    if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
        std::string shown = textView->shownText();
        if (shown == textView->text()) return std::nullopt;
        return shown;
    }
    const auto* label = dynamic_cast<const Label*>(&view);
    // A label with empty bounds has no layout to be cut, so callers fall back to its full texts.
    if (!label || label->bounds().isEmpty()) return std::nullopt;
    const auto layout = label->layoutForBounds();
    if (!layout.truncated) return std::nullopt;
    std::string drawn;
    for (const auto& line : layout.lines) {
        // Lines are joined by \n with none before the first. Fragments within a line are
        // concatenated without separators.
        if (&line != &layout.lines.front()) drawn += '\n';
        for (const auto& fragment : line.fragments)
            drawn += fragment.text;
    }
    return drawn;
}

// The centre of the view's bounds converted to window coordinates, the point used for taps, long
// presses and pans.
Point centerInWindow(const View& view) {
    const Rect b = view.bounds();
    return view.convertPoint(b.center(), nullptr);
}

} // namespace

// Each given field narrows the match, so a query with no field matches any view. With
// textContains, text 'Log' matches a view whose texts include 'Log in'.
bool Query::matches(const View& view) const {
    if (className && view.className() != *className) return false;
    if (tag && view.tag() != *tag) return false;
    if (text) {
        // With asDrawn, a cut view is compared only against what it draws; otherwise every entry
        // of view.texts() is tried.
        const auto cut = asDrawn ? cutText(view) : std::nullopt;
        const auto texts = cut ? std::vector<std::string>{*cut} : view.texts();
        const bool found = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return textContains ? t.find(*text) != std::string::npos : t == *text;
        });
        if (!found) return false;
    }
    // The state must equal one of the words describeState reports, exactly.
    if (state) {
        std::vector<std::string> states;
        view.describeState(states);
        if (std::find(states.begin(), states.end(), *state) == states.end()) return false;
    }
    return true;
}

// Scans left to right, filling one Query until a '/' or the end closes it; spaces outside quotes
// are skipped. Any of these makes the whole result empty: an unknown character, an unclosed quote
// or brace, or a '#' with nothing after it. A later part of the same kind overwrites an earlier
// one in the step, e.g. 'A B' keeps class B.
std::vector<Query> parseSelector(std::string_view s) {
    std::vector<Query> path;
    Query q;
    bool any = false;
    std::size_t i = 0;
    // Fails on a step with no field, which rejects an empty selector, '//' and a leading or
    // trailing '/'.
    auto finish = [&] {
        if (!any) return false;
        path.push_back(q);
        q = Query{};
        any = false;
        return true;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ') {
            ++i;
        } else if (c == '/') {
            if (!finish()) return {};
            ++i;
        } else if (c == '#') {
            // An optional minus then digits, e.g. '#12' or '#-3'.
            std::size_t j = ++i;
            if (j < s.size() && s[j] == '-') ++j;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                ++j;
            if (j == i) return {};
            q.tag = foundation::intValueOfText(s.substr(i, j - i));
            any = true;
            i = j;
        } else if (c == '~' || c == '\'' || c == '"') {
            // '~' must be followed at once by a quote. The text runs to the next quote of the same
            // kind with no escapes, so "it's" works but a quote cannot contain its own kind.
            if (c == '~') {
                q.textContains = true;
                if (++i >= s.size() || (s[i] != '\'' && s[i] != '"')) return {};
            }
            const char quote = s[i];
            const std::size_t end = s.find(quote, i + 1);
            if (end == std::string_view::npos) return {};
            q.text = std::string(s.substr(i + 1, end - i - 1));
            any = true;
            i = end + 1;
        } else if (c == '{') {
            const std::size_t end = s.find('}', i + 1);
            // '{}' with nothing inside is rejected.
            if (end == std::string_view::npos || end == i + 1) return {};
            q.state = std::string(s.substr(i + 1, end - i - 1));
            any = true;
            i = end + 1;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
                ++j;
            q.className = std::string(s.substr(i, j - i));
            any = true;
            i = j;
        } else {
            return {};
        }
    }
    if (!finish()) return {};
    return path;
}

// With no window given, falls back to the application's key window. When there is none, it creates
// a window and makes it key and visible, so m_window is set afterwards. Laying it out at once
// gives frames to the first search.
Driver::Driver(std::shared_ptr<Window> window) : m_window(std::move(window)) {
    if (!m_window) m_window = Application::shared().keyWindowShared();
    if (!m_window) {
        m_window = std::make_shared<Window>();
        m_window->makeKeyAndVisible();
    }
    m_window->layoutIfNeeded();
}

// --- Finding

void Driver::collect(const View& view, const std::vector<Query>& path, std::size_t step,
                     std::vector<std::shared_ptr<View>>& out, bool first) const {
    // Depth first, back to front. A matching subview either completes the path and is added, or is
    // searched for the next step. Either way it is searched again for the current step, so for
    // 'A/B' with an A inside an A, B is found under either A. With first set, the walk stops as
    // soon as out holds a view.
    for (const auto& sub : view.subviews()) {
        if (first && !out.empty()) return;
        if (!shows(*sub) || view.isOwnPart(*sub)) continue;
        if (path[step].matches(*sub)) {
            if (step + 1 == path.size()) {
                // Without this check, a view reachable through two chains of matches, such as
                // nested As, would be added twice.
                if (std::find(out.begin(), out.end(), sub) == out.end()) out.push_back(sub);
            } else {
                collect(*sub, path, step + 1, out, first);
            }
        }
        collect(*sub, path, step, out, first);
    }
}

std::vector<std::shared_ptr<View>> Driver::findAll(const std::vector<Query>& path) const {
    std::vector<std::shared_ptr<View>> out;
    if (path.empty()) return out;
    // Layout first, so frames and cut texts are current when matching.
    m_window->layoutIfNeeded();
    collect(*m_window, path, 0, out, false);
    return out;
}

std::shared_ptr<View> Driver::find(const std::vector<Query>& path) const {
    std::vector<std::shared_ptr<View>> out;
    // An empty path, including a selector that does not parse, finds nothing rather than
    // everything.
    if (path.empty()) return nullptr;
    m_window->layoutIfNeeded();
    collect(*m_window, path, 0, out, true);
    return out.empty() ? nullptr : out.front();
}

std::shared_ptr<View> Driver::find(std::string_view selector) const {
    return find(parseSelector(selector));
}

std::vector<std::shared_ptr<View>> Driver::findAll(std::string_view selector) const {
    return findAll(parseSelector(selector));
}

bool Driver::isVisible(const View& view) const {
    // The view must belong to this driver's window, and it and every superview must show. Own
    // parts are not checked here, unlike in collect.
    if (view.window() != m_window.get()) return false;
    for (const View* v = &view; v; v = v->superview())
        if (!shows(*v)) return false;
    return true;
}

// --- Touches

bool Driver::tap(std::string_view selector) {
    return tap(find(selector));
}

namespace {

// Whether the view hit at its centre is the view, a part of it, or (for a view that takes no
// touches itself, such as a label or an image) the view that holds it.
bool reaches(const std::shared_ptr<View>& hit, const std::shared_ptr<View>& view) {
    if (!hit) return false;
    if (hit == view || hit->isDescendantOf(view.get())) return true;
    return !view->isUserInteractionEnabled() && view->isDescendantOf(hit.get());
}

} // namespace

bool Driver::tap(const std::shared_ptr<View>& view) {
    // A null view, for instance from a selector that finds nothing, gets no touch.
    if (!view) return false;
    m_window->layoutIfNeeded();
    if (!isVisible(*view)) return false;
    const Point p = centerInWindow(*view);
    // The hit test runs before the touch, because the touch and settle may change the tree. The
    // tap is sent even when something else is on top; the result only says whether it reached the
    // view.
    auto hit = m_window->hitTest(p);
    tapAt(p);
    return reaches(hit, view);
}

bool Driver::isTappable(const std::shared_ptr<View>& view) {
    if (!view) return false;
    m_window->layoutIfNeeded();
    return isVisible(*view) && reaches(m_window->hitTest(centerInWindow(*view)), view);
}

// Down and up at the same point with no clock time between, then settle runs what the touch
// posted.
void Driver::tapAt(Point p) {
    m_window->layoutIfNeeded();
    m_window->touchDown(p);
    m_window->touchUp(p);
    settle();
}

// True once the press is sent, whatever view receives it; unlike tap there is no hit check.
bool Driver::longPress(const std::shared_ptr<View>& view, double seconds) {
    if (!view || !isVisible(*view)) return false;
    m_window->layoutIfNeeded();
    longPressAt(centerInWindow(*view), seconds);
    return true;
}

void Driver::longPressAt(Point p, double seconds) {
    m_window->layoutIfNeeded();
    m_window->touchDown(p);
    // The finger stays down while advance moves a manual clock and runs ready work, so anything
    // waiting on the hold fires before the lift. Without a manual clock no time passes.
    advance(seconds);
    m_window->touchUp(p);
    settle();
}

bool Driver::pan(const std::shared_ptr<View>& view, Point translation, int steps) {
    if (!view || !isVisible(*view)) return false;
    m_window->layoutIfNeeded();
    panAt(centerInWindow(*view), translation, steps);
    return true;
}

void Driver::panAt(Point start, Point translation, int steps) {
    m_window->layoutIfNeeded();
    // Fewer than one step becomes one. Moves go in equal fractions to the full end point, e.g.
    // (100, 0) in 4 steps moves to +25, +50, +75, +100, and the lift is at the end point.
    steps = std::max(1, steps);
    m_window->touchDown(start);
    for (int i = 1; i <= steps; ++i)
        m_window->touchMove({start.x + translation.x * i / steps, start.y + translation.y * i / steps});
    m_window->touchUp({start.x + translation.x, start.y + translation.y});
    settle();
}

// --- Keyboard

std::shared_ptr<View> Driver::focusedView() const {
    // Null when there is no first responder or it is not a view.
    return std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
}

TextInput* Driver::focusedInput() const {
    return dynamic_cast<TextInput*>(Responder::currentFirstResponder().get());
}

bool Driver::keyboardVisible() const {
    return Keyboard::shared().isVisible();
}

// Runs f on the focused input, then settles. Returns false without calling f when an alert shows
// or nothing is focused. Every key action below goes through here.
template <class F> bool Driver::withInput(F&& f) {
    // A shown alert or action sheet is modal: keys must not edit the field behind it (each
    // key could otherwise raise another alert over the first).
    if (hasAlert()) return false;
    // Held while f runs: the first responder is kept weakly, and a key (a return) may close the
    // field's screen.
    const auto focused = Responder::currentFirstResponder();
    TextInput* input = focusedInput();
    if (!input) return false;
    f(*input);
    settle();
    return true;
}

bool Driver::type(std::string_view text) {
    // One insertText per piece that textediting::characters yields, so handling of each insert
    // sees each character. paste instead inserts everything in one call.
    return withInput([&](TextInput& in) {
        for (const auto& c : textediting::characters(text))
            in.insertText(c);
    });
}

bool Driver::paste(std::string_view text) {
    return withInput([&](TextInput& in) { in.insertText(std::string(text)); });
}

bool Driver::deleteBackward(int times) {
    // Zero or fewer times deletes nothing, but still returns true and settles when an input is
    // focused.
    return withInput([&](TextInput& in) {
        for (int i = 0; i < times; ++i)
            in.deleteBackward();
    });
}

bool Driver::pressReturn() {
    // With no focused input the keyboard check is skipped and withInput returns false.
    if (auto* input = focusedInput(); input && !hasReturnKey(input->keyboardType())) return false;
    return withInput([](TextInput& in) { in.pressReturn(); });
}

bool Driver::compose(std::string_view marked) {
    return withInput([&](TextInput& in) { in.setMarkedText(std::string(marked)); });
}

bool Driver::commit(std::string_view text) {
    // The same insertText call as paste.
    return withInput([&](TextInput& in) { in.insertText(std::string(text)); });
}

void Driver::dismissKeyboard() {
    // settle runs even when nothing had the focus.
    if (auto first = Responder::currentFirstResponder()) first->resignFirstResponder();
    settle();
}

// --- Alerts

namespace {
// Searches subviews front to back, and within each shown subview, its descendants before itself.
// An alert in the frontmost branch therefore wins, and an alert inside a hidden branch is not
// found.
AlertDriving* frontmostAlert(const View& view) {
    for (auto it = view.subviews().rbegin(); it != view.subviews().rend(); ++it) {
        if (!shows(**it)) continue;
        if (auto* found = frontmostAlert(**it)) return found;
        if (auto* alert = dynamic_cast<AlertDriving*>(it->get())) return alert;
    }
    return nullptr;
}
} // namespace

bool Driver::hasAlert() const {
    return frontmostAlert(*m_window) != nullptr;
}

std::vector<std::string> Driver::alertButtonTitles() const {
    std::vector<std::string> titles;
    if (auto* alert = frontmostAlert(*m_window))
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            titles.push_back(alert->buttonTitleAtIndex(i));
    return titles;
}

bool Driver::pressAlertButton(int index) {
    auto* alert = frontmostAlert(*m_window);
    // An index out of range returns false without pressing.
    if (!alert || index < 0 || index >= alert->numberOfButtons()) return false;
    // The alert may go away while it handles the press.
    auto keep = dynamic_cast<View*>(alert) ? dynamic_cast<View*>(alert)->sharedOrNull() : nullptr;
    alert->pressButtonAtIndex(index);
    settle();
    return true;
}

// Presses the first button with exactly that title.
bool Driver::pressAlertButton(std::string_view title) {
    const auto titles = alertButtonTitles();
    const auto it = std::find(titles.begin(), titles.end(), title);
    if (it == titles.end()) return false;
    return pressAlertButton(static_cast<int>(it - titles.begin()));
}

// --- Scrolling

namespace {
// A drag in a few moves, so that the scroll view reports scrolling along the way.
void drag(ScrollDriving& s, Point delta) {
    // The delta is split into four equal moves, e.g. (0, -100) as four moves of -25.
    constexpr int kSteps = 4;
    s.beginDragging();
    for (int i = 0; i < kSteps; ++i)
        s.dragBy({delta.x / kSteps, delta.y / kSteps});
    s.endDragging();
}
} // namespace

bool Driver::pullDown(const std::shared_ptr<View>& view) {
    auto* s = dynamic_cast<ScrollDriving*>(view.get());
    // Only the check and settle are here; how far the pull goes is up to the view.
    if (!s || !isVisible(*view)) return false;
    s->pullDown();
    settle();
    return true;
}

bool Driver::pullUp(const std::shared_ptr<View>& view) {
    auto* s = dynamic_cast<ScrollDriving*>(view.get());
    if (!s || !isVisible(*view)) return false;
    s->pullUp();
    settle();
    return true;
}

bool Driver::scroll(const std::shared_ptr<View>& view, double dy) {
    auto* s = dynamic_cast<ScrollDriving*>(view.get());
    if (!s || !isVisible(*view)) return false;
    // Content moves opposite to the finger, so scroll(v, 100) drags by (0, -100).
    drag(*s, {0, -dy});
    settle();
    return true;
}

// --- Time

void Driver::advance(double seconds) {
    // Without a current loop or a manual clock the clock stays put, but ready work still runs
    // through settle.
    if (auto* loop = core::RunLoop::currentOrNull()) {
        if (loop->manualClock()) loop->advance(core::seconds(seconds));
    }
    settle();
}

void Driver::settle() {
    if (auto* loop = core::RunLoop::currentOrNull()) loop->runUntilIdle();
    // Layout comes after the loop, so frames reflect what the posted work changed.
    m_window->layoutIfNeeded();
}

namespace {

// True when the controller, any non-null child, or the controller it presents is appearing or
// disappearing, checked recursively through each.
bool changing(const ViewController& controller) {
    const auto appearance = controller.appearance();
    if (appearance == ViewController::Appearance::Appearing ||
        appearance == ViewController::Appearance::Disappearing)
        return true;
    for (const auto& child : controller.childViewControllers())
        if (child && changing(*child)) return true;
    const auto presented = controller.presentedViewController();
    return presented && changing(*presented);
}

} // namespace

bool Driver::isTransitioning() const {
    const auto root = m_window->rootViewController();
    return root && changing(*root);
}

// --- Output

void Driver::dumpView(const View& view, int depth, std::string& out) const {
    // Two spaces per depth, then class, ' #tag' unless the tag is 0, the frame, quoted texts and
    // state words. Children follow at depth + 1 under the same filter as find, so the dump lists
    // what a selector can reach.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += view.className();
    if (view.tag() != 0) out += " #" + std::to_string(view.tag());
    const Rect f = view.frame();
    out += " (" + number(f.x()) + ", " + number(f.y()) + ", " + number(f.width()) + ", " +
           number(f.height()) + ")";
    for (const auto& t : view.texts())
        out += " " + quoted(t);
    std::vector<std::string> state;
    view.describeState(state);
    for (const auto& s : state)
        out += " " + s;
    out += "\n";
    for (const auto& sub : view.subviews())
        if (shows(*sub) && !view.isOwnPart(*sub)) dumpView(*sub, depth + 1, out);
}

std::string Driver::dump(const View* from) const {
    m_window->layoutIfNeeded();
    std::string out;
    // With from given, the dump starts there whatever window it is in; a root that does not show
    // gives an empty string.
    const View& root = from ? *from : *m_window;
    if (shows(root)) dumpView(root, 0, out);
    return out;
}

std::vector<std::string> Driver::texts(bool asDrawn) const {
    std::vector<std::string> texts;
    // Depth first, back to front, as the dump.
    std::function<void(const View&)> walk = [&](const View& v) {
        if (auto cut = asDrawn ? cutText(v) : std::nullopt)
            texts.push_back(std::move(*cut));
        else
            for (const auto& t : v.texts())
                texts.push_back(t);
        for (const auto& sub : v.subviews())
            if (shows(*sub) && !v.isOwnPart(*sub)) walk(*sub);
    };
    m_window->layoutIfNeeded();
    // The window itself is not checked by shows; only its subviews are.
    walk(*m_window);
    return texts;
}

std::vector<std::string> Driver::visibleTexts() const {
    return texts(false);
}

std::vector<std::string> Driver::readableTexts() const {
    return texts(true);
}

core::Status Driver::screenshot(const std::string& path, double scale) const {
    // A scale of zero or less takes the main screen's scale.
    return Renderer::writePng(*m_window, path, scale > 0 ? scale : Screen::main().scale());
}

} // namespace ui::test
