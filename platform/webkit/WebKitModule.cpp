// The entry point of the engine's module: the program loads the module at its first web page
// and starts the engine through this function (EngineModule.h).
#include "platform/webkit/EngineModule.h"

#include <type_traits>

namespace webkit {

namespace {

class RunningEngine final : public EngineModule {
public:
    explicit RunningEngine(std::unique_ptr<WebKitRuntime> runtime)
        : m_runtime(std::move(runtime)), m_factory(m_runtime->factory()) {}
    std::unique_ptr<ui::WebEngine> makeEngine() override { return m_factory(); }

private:
    std::unique_ptr<WebKitRuntime> m_runtime;
    ui::WebEngineFactory m_factory;
};

} // namespace

} // namespace webkit

extern "C" __attribute__((visibility("default"))) bool
sc_start_web_engine(core::RunLoop* loop, const webkit::WebKitRuntime::Options* options,
                    webkit::EngineModule** out, std::string* error) {
    auto started = webkit::WebKitRuntime::start(*loop, *options);
    if (!started) {
        *error = started.error().message;
        return false;
    }
    *out = new webkit::RunningEngine(std::move(started).value());
    return true;
}

static_assert(std::is_same_v<decltype(&sc_start_web_engine), webkit::StartEngineModule>);
