#pragma once

#include "platform/ui/WebEngine.h"
#include "platform/webkit/WebKitRuntime.h"

#include <memory>
#include <string>

namespace core {
class RunLoop;
}

namespace webkit {

// The browser engine as the program has it: loaded from its module (libsc_web_engine.so,
// beside the program) and started when the first web view asks for an engine. The toolkit and
// the engine are large: only being linked cost every start about 60 ms and 38 MiB, which a
// start that shows no web page no longer pays. The first web view does not wait for them
// either (ui::WebEngineLauncher): once the page's screen has been shown, the module loads on a
// thread of its own and the engine starts, so that the screen answers the tap at once. Where the
// engine cannot start (no display, no module) the log says once why, and web views show their
// pages as text.
//
// Main thread only. The loader outlives the web views it made engines for (the factory holds it
// weakly: a view made after it has ended gets none). The module stays loaded until the process
// ends: the toolkit cannot be unloaded.
class WebKitLoader {
public:
    struct Options {
        WebKitRuntime::Options engine;
        // Empty: the module beside the program.
        std::string modulePath;
    };

    WebKitLoader(core::RunLoop& loop, Options options);
    ~WebKitLoader();
    WebKitLoader(const WebKitLoader&) = delete;
    WebKitLoader& operator=(const WebKitLoader&) = delete;

    // Engines for web views: the first call begins the engine's load and start.
    ui::WebEngineFactory factory() const;
    // Whether the engine runs (it has been asked for and could start).
    bool isRunning() const;

    static std::string defaultModulePath();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace webkit
