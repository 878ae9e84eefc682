#pragma once

#include "platform/core/RunLoop.h"
#include "platform/ui/test/Driver.h"

#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace ui {
class NavigationController;
class ViewController;
} // namespace ui

namespace school {

// Drives the running app from lines of text, one command a line, and prints the visible
// screen after each step. Commands:
//   tap TEXT | SELECTOR   tap a view by its text, else by a driver selector
//   type TEXT             type into the focused input
//   key return|backspace  press the return or the delete key of the keyboard
//   press N | TITLE       press an alert button by index (or title)
//   swipe DIRECTION       drag from the middle of the screen (left, right, up, down)
//   back                  pop the frontmost navigation stack above the tab bar
//   camera FILE|DIR|none  put a picture (or a folder of them) in front of the camera, or nothing
//   scan TEXT             hold a QR code of the text in front of the camera
//   wait [SECONDS]        run the real loop that long (without: until nothing is ready)
//   expect TEXT           fail unless TEXT shows within the wait bound, or a toast said it
//                         since the last action
//   count N TEXT          fail unless TEXT shows N times, as expect reads it
//   shot FILE.png         save a screenshot
//   dump | help | quit
// Blank lines and lines starting with "#" are skipped. A command that acts (tap, type,
// press, swipe, back, camera, scan, chat, person, notifications) and an expect that found its text
// return once no short timer is due, no screen is sliding and no view is animating, on the
// program's clock, so the next command meets the screen at rest; tap and count wait for their
// view or count as expect does for its text.
class TerminalFrontEnd {
public:
    enum class Outcome { Ok, Failed, Quit };

    // How long a command waits for what it looks for (a text, a count, a view to tap, a web
    // page's reading, the screens to rest). A bound, not a pause: the wait ends as soon as
    // what it waits for holds, so the bound only has to be out of reach of a loaded machine
    // running a sanitizer build: three web pages' first loads at once under ThreadSanitizer, on
    // a machine at a load of 20, took longer than a minute.
    static constexpr double kWaitBound = 180.0;
    // How long "drag" keeps the finger down before it moves: past a long press.
    static constexpr double kHoldSeconds = 1.0;
    // Between the two taps of "doubletap", as a hurried finger taps twice.
    static constexpr double kDoubleTapGap = 0.15;

    // waitBound: kWaitBound but in tests, which set the screen up before a command.
    TerminalFrontEnd(std::shared_ptr<ui::Window> window, core::RunLoop& loop, std::ostream& out,
                     core::Duration waitBound = core::seconds(kWaitBound));

    // Runs one command line; what it prints goes to the output stream.
    Outcome execute(const std::string& line);

    // Script mode: every line in order; stops at the first failure or "quit". Returns the
    // exit status (0 when no command failed).
    int runScript(std::istream& in, const std::string& name);
    // Interactive mode: reads stdin on its own thread so that the app keeps running between
    // commands. Returns the exit status (non-zero when the last expect failed).
    int runRepl(std::istream& in);

    static std::string helpText();

private:
    Outcome tap(const std::string& arg);
    // Two taps at the view's centre kDoubleTapGap apart in real time; the second lands on
    // whatever shows there by then.
    Outcome doubleTap(const std::string& arg);
    // The view to touch, waited for until it shows uncovered (within the wait bound); null after
    // reporting why there is none.
    std::shared_ptr<ui::View> touchTarget(const std::string& arg);
    // Why nothing shows `arg` to tap: whether only hidden views have it, and the selectors
    // of the views that show it as a part of their text.
    std::string explainMissing(const std::string& arg);
    // A finger held on the view for that many seconds of real time, then lifted.
    Outcome hold(const std::string& arg, double seconds);
    Outcome swipe(const std::string& direction);
    // What shows: the top of the stacks and tabs from the window's root, through what is
    // presented; with the stack that can go back and the last presented controller.
    struct Shown {
        std::shared_ptr<ui::NavigationController> poppable;
        std::shared_ptr<ui::ViewController> presented;
    };
    std::shared_ptr<ui::ViewController> shownController(Shown* shown);
    Outcome back();
    Outcome scan(const std::string& text);
    Outcome camera(const std::string& arg);
    Outcome openChat(const std::string& arg);
    Outcome openPerson(const std::string& arg);
    // A finger held on what shows arg for a second, then moved onto what shows to and lifted
    // there.
    Outcome drag(const std::string& arg, const std::string& to);
    // Pushes a screen that no tab leads to on the apps tab's stack.
    Outcome openScreen(const std::string& arg);
    // The chat tab's stack, selected; nothing (and why) before the log-in.
    std::shared_ptr<ui::NavigationController> chatStack(std::string& problem);
    // The stack of the tab at index, selected; nothing (and why) before the log-in.
    std::shared_ptr<ui::NavigationController> tabStack(std::size_t index, const std::string& name,
                                                       std::string& problem);
    Outcome count(const std::string& arg);
    // How often TEXT shows, as expect and count read the screen: the texts drawn whole that
    // are TEXT (a label whose text is cut shows only what it draws) and the toasts that said
    // it since the last action and show no more; else, for a selector, the views it finds.
    std::ptrdiff_t timesShown(const std::string& text);
    std::shared_ptr<ui::View> findTapTarget(const std::string& arg);
    Outcome wait(const std::string& arg);
    Outcome expect(const std::string& arg);
    // Prints the title and the text of the web page on show.
    Outcome printPage();
    // Runs the loop until no push, pop, presentation or dismissal is under way, then (for a
    // while at most) until no view animation is in flight.
    Outcome waitForRest();
    // Reads the web pages on show again (their script may have changed them), for a while at
    // most, so that what is printed is what they show now.
    void readWebPages();
    void printScreen();
    // Notes what the toasts on show say. A toast goes on its own timer, which the wait after
    // an action may outlast: what it said still counts for an expect or a count until the
    // next action.
    void noteToasts();
    Outcome fail(const std::string& message);

    ui::test::Driver m_driver;
    core::RunLoop& m_loop;
    std::ostream& m_out;
    core::Duration m_waitBound;
    // Each toast seen since the last action, with what it said: one toast counts once.
    std::map<std::weak_ptr<const ui::View>, std::set<std::string>, std::owner_less<>> m_toasts;
};

} // namespace school
