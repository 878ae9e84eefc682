#pragma once

#include "platform/core/Result.h"
#include "platform/ui/WebEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace core {
class RunLoop;
}

namespace webkit {

// The browser engine of the program's web views (WebKitGTK), started once on the display:
// each web view gets an engine view in an offscreen window of its size, and the engine's
// main context turns inside the run loop it was started on, so that its events reach the app
// on the main thread like any other. Nothing of the toolkit is seen outside this library.
class WebKitRuntime {
public:
    struct Options {
        // Certificates of authorities trusted beside the system's, for the service's own
        // https pages (the same files as the HTTP client's).
        std::vector<std::string> caFiles;
        // Pixels per point of the pictures the engine draws (the screen's scale), so that a
        // page is as sharp as the native text beside it.
        double scale = 1;
    };

    // Fails, saying why, when there is no display to start on.
    static core::Result<std::unique_ptr<WebKitRuntime>> start(core::RunLoop& loop, Options options);
    ~WebKitRuntime();
    WebKitRuntime(const WebKitRuntime&) = delete;
    WebKitRuntime& operator=(const WebKitRuntime&) = delete;

    // Makes engines while the runtime lives; one made after it has ended is null.
    ui::WebEngineFactory factory() const;

    struct Shared;

private:
    explicit WebKitRuntime(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> m_shared;
};

} // namespace webkit
