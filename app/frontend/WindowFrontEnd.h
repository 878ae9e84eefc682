#pragma once

#include "platform/core/Result.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

namespace core {
class RunLoop;
}
namespace ui {
class Window;
}

namespace school {

// Shows the app in a desktop window and feeds it that window's mouse and keyboard (through
// WindowInput). The window is as large as the screen in points. The windowing library stays
// inside this class's source, so that only the client program links it.
class WindowFrontEnd {
public:
    // Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY).
    static bool displayNamed();
    // Opens the window, hidden until run(); fails when there is no display to open it on.
    static core::Result<std::unique_ptr<WindowFrontEnd>> open(const std::string& title,
                                                              graphics::Size points);
    ~WindowFrontEnd();
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Shows window and drives loop until the desktop window is closed; returns the exit status.
    int run(std::shared_ptr<ui::Window> window, core::RunLoop& loop);

    struct Sdl;

private:
    explicit WindowFrontEnd(std::unique_ptr<Sdl> sdl);

    std::unique_ptr<Sdl> m_sdl;
};

} // namespace school
