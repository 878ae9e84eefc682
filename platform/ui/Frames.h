#pragma once

#include <functional>

namespace ui {

// The pictures of the window that a front end puts before the person: the window front end
// after each frame it draws, the terminal after each screen it prints or saves. Work that holds
// the main thread for long (a browser engine's start) waits until the screen that asked for it
// has been shown once, so that a tap's screen answers on the next frame.
//
// Main thread only; kept per run loop.
class Frames {
public:
    // A front end has shown the window as it is now.
    static void shown();
    // Runs fn on a later turn, once a picture has been shown after this call; where no front
    // end has shown one (tests, benchmarks that draw nothing), on the next turn.
    static void afterNextShown(std::function<void()> fn);
};

} // namespace ui
