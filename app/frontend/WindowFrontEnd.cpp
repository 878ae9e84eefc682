#include "frontend/WindowFrontEnd.h"

#include "frontend/KeyboardPicture.h"
#include "frontend/WindowInput.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Frames.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace school {

namespace {

// While nothing happens the loop sleeps in the wait for the window's events; this bounds
// how late the app's own work (timers, sockets, posted results) runs meanwhile.
constexpr int kIdleWaitMs = 10;
// At most about 60 pictures a second, however busy the app is.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

} // namespace

struct WindowFrontEnd::Sdl {
    SDL_Window* window = nullptr;
    graphics::Size points;

    ~Sdl() {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // Mouse positions come in the window's coordinates, which a window manager may have
    // stretched away from the screen's points.
    graphics::Point toPoints(int x, int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w <= 0 || h <= 0) return {double(x), double(y)};
        return {x * points.width / w, y * points.height / h};
    }

    std::optional<InputEvent> translate(const SDL_Event& e) const {
        switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return InputEvent{e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown
                                                            : InputEvent::Kind::PointerUp,
                              toPoints(e.button.x, e.button.y),
                              {}};
        case SDL_MOUSEMOTION:
            if (!(e.motion.state & SDL_BUTTON_LMASK)) return std::nullopt;
            return InputEvent{InputEvent::Kind::PointerMove, toPoints(e.motion.x, e.motion.y), {}};
        case SDL_TEXTINPUT:
            return InputEvent{InputEvent::Kind::Text, {}, e.text.text};
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
            case SDLK_BACKSPACE:
                return InputEvent{InputEvent::Kind::Backspace, {}, {}};
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                return InputEvent{InputEvent::Kind::Return, {}, {}};
            case SDLK_ESCAPE:
                return InputEvent{InputEvent::Kind::Escape, {}, {}};
            default:
                return std::nullopt;
            }
        default:
            return std::nullopt;
        }
    }

    // Renders the app's window into a cairo image and copies it to the desktop window,
    // stretched if the desktop window is not the screen's size.
    void present(ui::Window& appWindow) {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target || points.width <= 0) return;
        const double scale = std::max(1.0, target->w / points.width);
        auto painter = ui::Renderer::snapshot(appWindow, scale);
        // The screens make room for the phone's keyboard while it is up: show it there.
        if (auto& keyboard = ui::Keyboard::shared(); keyboard.isVisible()) {
            // The keyboard the focused input asks for: the letters, or a number pad.
            const auto focused = ui::Responder::currentFirstResponder();
            if (const auto* input = dynamic_cast<const ui::TextInput*>(focused.get()))
                drawKeyboardPicture(*painter, keyboard.shownFrame(), input->keyboardType(),
                                    input->returnKeyType());
            else
                drawKeyboardPicture(*painter, keyboard.shownFrame());
        }
        const auto image = painter->toImage();
        // Cairo's ARGB32 is a native-endian 32-bit word, as the library's ARGB8888 is.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(image->mutableData(), image->pixelWidth(),
                                                                 image->pixelHeight(), 32, image->stride(),
                                                                 SDL_PIXELFORMAT_ARGB8888);
        if (!source) return;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(source, nullptr, target, nullptr);
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurface(window);
    }
};

bool WindowFrontEnd::displayNamed() {
    return named("DISPLAY") || named("WAYLAND_DISPLAY");
}

core::Result<std::unique_ptr<WindowFrontEnd>> WindowFrontEnd::open(const std::string& title,
                                                                   graphics::Size points) {
    if (!displayNamed()) return core::makeError("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    // Only the drivers of the displays named: when those fail the library would otherwise go
    // on to an offscreen window that nobody sees, or take over the console.
    std::string drivers = named("DISPLAY") ? "x11" : "";
    if (named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    SDL_SetMainReady();
    // The picture is drawn by cairo on the processor; a GPU texture in between would only load
    // a GL driver (a software one on a virtual display) to copy it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto sdl = std::make_unique<Sdl>(); // from here on its end quits the library, also on failure
    sdl->points = points;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return core::makeError(std::string("cannot open the display: ") + SDL_GetError());
    sdl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   static_cast<int>(std::lround(points.width)),
                                   static_cast<int>(std::lround(points.height)), SDL_WINDOW_HIDDEN);
    if (!sdl->window) return core::makeError(std::string("cannot open a window: ") + SDL_GetError());
    return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(std::move(sdl)));
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<Sdl> sdl) : m_sdl(std::move(sdl)) {}

WindowFrontEnd::~WindowFrontEnd() = default;

int WindowFrontEnd::run(std::shared_ptr<ui::Window> window, core::RunLoop& loop) {
    WindowInput input(window);
    SDL_ShowWindow(m_sdl->window);
    SDL_StartTextInput();
    using Clock = std::chrono::steady_clock;
    bool dirty = true;
    Clock::time_point lastFrame = Clock::now() - kFrameInterval;
    while (true) {
        int waitMs = kIdleWaitMs;
        if (dirty) {
            const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
                lastFrame + kFrameInterval - Clock::now());
            waitMs = std::clamp(static_cast<int>(due.count()), 0, kIdleWaitMs);
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, waitMs)) {
            do {
                if (event.type == SDL_QUIT ||
                    (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                    return 0;
                if (event.type == SDL_WINDOWEVENT) {
                    const auto what = event.window.event;
                    if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED) dirty = true;
                } else if (auto translated = m_sdl->translate(event)) {
                    if (input.handle(*translated)) dirty = true;
                }
            } while (SDL_PollEvent(&event));
        }
        if (loop.runOnce() > 0) dirty = true;
        if (dirty && Clock::now() - lastFrame >= kFrameInterval) {
            m_sdl->present(*window);
            ui::Frames::shown();
            lastFrame = Clock::now();
            dirty = false;
        }
    }
}

} // namespace school
