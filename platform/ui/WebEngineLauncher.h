#pragma once

#include "platform/ui/WebEngine.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

// Starts a browser engine whose start is long (a large module loaded, a toolkit started)
// without holding up the screen that asks for the first engine. That web view gets at once an
// engine that keeps what it is asked for and tells its load as asked about and started (so the
// page's progress shows). Once the screen that asked has been shown (ui::Frames) the start
// goes on: its slow part, which needs no main thread, on a thread of its own (begun at once,
// its mappings and page faults held up the drawing of that screen), then the part that must
// run on the main thread. What was asked for is then given to the running engine in order; the
// engine's own decision and start of the load told already are not told again. Where the engine cannot start,
// the web views that waited hear so (WebEngineClient::engineDidNotStart) and show their pages as documents,
// as views made afterwards do (the factory gives them no engine).
//
// Main thread only (but for `load`). Its factory holds it weakly; when it ends, it waits for
// its thread.
class WebEngineLauncher {
public:
    struct Start {
        // On a thread of its own (on the main thread where no thread can be had): the slow
        // part. Says why it failed; empty when it did not.
        std::function<std::string()> load;
        // On the main thread once load has ended: starts the engine and gives its factory, or an empty
        // one when it cannot start (loadError: what load said).
        std::function<WebEngineFactory(const std::string& loadError)> start;
    };

    explicit WebEngineLauncher(Start start);
    ~WebEngineLauncher();
    WebEngineLauncher(const WebEngineLauncher&) = delete;
    WebEngineLauncher& operator=(const WebEngineLauncher&) = delete;

    // Engines for web views: the first call begins the start.
    WebEngineFactory factory() const;
    // Whether the engine has started and runs.
    bool isRunning() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ui
