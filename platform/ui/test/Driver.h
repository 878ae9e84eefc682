#pragma once

#include "platform/core/Result.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class TextInput;
}

namespace ui::test {

// One step of a search: any of class name, tag and text (all given must match).
struct Query {
    std::optional<std::string> className;
    std::optional<int> tag;
    std::optional<std::string> text;
    bool textContains = false; // text matches a part of one of the view's texts
    // The text as a person reads it: a label cut short by what it draws, a text view by the
    // lines it shows whole.
    bool asDrawn = false;
    // A state of the view as the dump tells it ("selected", "starting").
    std::optional<std::string> state;

    static Query byClass(std::string name) { return {std::move(name), {}, {}, false, false, {}}; }
    static Query byTag(int tag) { return {{}, tag, {}, false, false, {}}; }
    static Query byText(std::string text) { return {{}, {}, std::move(text), false, false, {}}; }
    static Query containingText(std::string text) { return {{}, {}, std::move(text), true, false, {}}; }
    bool matches(const View& view) const;
};

// Drives a window as a person would, headless: finds views, taps them through hit testing,
// types into the focused input, presses alert buttons, drags scroll views, moves the
// clock, and describes what shows. Only the visible tree counts: hidden and transparent
// views (and their subviews) are neither found nor dumped.
//
// Selectors are paths of steps separated by "/", each step a descendant of the one before:
//   Button            a class name
//   #12               a tag
//   'Log in'          a text (single or double quotes); ~'part' for a part of a text
//   {selected}        a state the dump tells
//   Button'Log in'    combined, e.g. TableViewCell#3/Label~'2015', WebView{starting}
//
// After each action the run loop runs what is ready (without moving the clock) and the
// window is laid out, as a turn of the platform's loop would do.
class Driver {
public:
    // The key window when none is given.
    explicit Driver(std::shared_ptr<Window> window = nullptr);

    Window& window() const { return *m_window; }
    const std::shared_ptr<Window>& windowShared() const { return m_window; }

    // --- Finding (depth first, back to front; the first match)
    std::shared_ptr<View> find(std::string_view selector) const;
    std::vector<std::shared_ptr<View>> findAll(std::string_view selector) const;
    std::shared_ptr<View> find(const std::vector<Query>& path) const;
    std::vector<std::shared_ptr<View>> findAll(const std::vector<Query>& path) const;
    template <class T> std::shared_ptr<T> findAs(std::string_view selector) const {
        for (auto& v : findAll(selector))
            if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
        return nullptr;
    }
    bool exists(std::string_view selector) const { return find(selector) != nullptr; }
    // Whether the view is in the visible tree of the window.
    bool isVisible(const View& view) const;

    // --- Touches. A tap goes to whatever hit testing finds at the view's centre; the
    // result says whether that was the view (or a part of it). A missing or invisible view
    // gets no touch at all.
    bool tap(std::string_view selector);
    bool tap(const std::shared_ptr<View>& view);
    void tapAt(Point windowPoint);
    // Whether a tap at the view's centre would reach it now (visible, nothing over it).
    bool isTappable(const std::shared_ptr<View>& view);
    // Holds the finger down for seconds on the run loop's clock.
    bool longPress(const std::shared_ptr<View>& view, double seconds = 1.0);
    void longPressAt(Point windowPoint, double seconds = 1.0);
    // Drags from the view's centre by translation in steps moves.
    bool pan(const std::shared_ptr<View>& view, Point translation, int steps = 5);
    // The same from a point of the window, whatever view is there.
    void panAt(Point windowPoint, Point translation, int steps = 5);

    // --- Keyboard (the focused text input; false when there is none)
    std::shared_ptr<View> focusedView() const;
    // The focused text input; null when there is none.
    TextInput* focusedInput() const;
    bool keyboardVisible() const;
    // Types character by character (each asks the delegate).
    bool type(std::string_view text);
    // Inserts the whole text at once, as a paste does.
    bool paste(std::string_view text);
    bool deleteBackward(int times = 1);
    // False also when the input's keyboard is a number pad, which has no return key.
    bool pressReturn();
    // Input-method composition: marked text, then the committed text replacing it.
    bool compose(std::string_view marked);
    bool commit(std::string_view text);
    // Gives up the focus: the keyboard goes down.
    void dismissKeyboard();

    // --- Alerts and action sheets (the frontmost shown)
    bool hasAlert() const;
    std::vector<std::string> alertButtonTitles() const;
    bool pressAlertButton(int index);
    bool pressAlertButton(std::string_view title);

    // --- Scrolling (views implementing ScrollDriving)
    // Drags the content down past its top far enough to start its refresh control, then lets go.
    bool pullDown(const std::shared_ptr<View>& view);
    // The same past its bottom.
    bool pullUp(const std::shared_ptr<View>& view);
    // Scrolls the content by dy (positive: further down the content).
    bool scroll(const std::shared_ptr<View>& view, double dy);

    // --- Time
    void advance(double seconds);
    // Runs what is ready and lays the window out.
    void settle();
    // Whether a push, pop, presentation or dismissal is still under way in the window: one of
    // its controllers is between its "will" and "did" appearance calls.
    bool isTransitioning() const;

    // --- Output
    // The visible tree as indented lines: class, #tag, frame, "texts", state words.
    std::string dump(const View* from = nullptr) const;
    // Every text of the visible tree, in dump order.
    std::vector<std::string> visibleTexts() const;
    // The same as a person reads them: a label whose text is cut gives what it draws, its
    // lines up to the cut and the "…" there (none where it clips), joined by "\n".
    std::vector<std::string> readableTexts() const;
    core::Status screenshot(const std::string& path, double scale = 0) const;

private:
    void collect(const View& view, const std::vector<Query>& path, std::size_t step,
                 std::vector<std::shared_ptr<View>>& out, bool first) const;
    void dumpView(const View& view, int depth, std::string& out) const;
    std::vector<std::string> texts(bool asDrawn) const;
    template <class F> bool withInput(F&& f);

    std::shared_ptr<Window> m_window;
};

// Parses a selector into its steps; empty when it does not parse.
std::vector<Query> parseSelector(std::string_view selector);

} // namespace ui::test
