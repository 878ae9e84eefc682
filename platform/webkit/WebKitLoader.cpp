// The program's side of the engine's module: no toolkit header here, the module is loaded
// with dlopen when the first web view asks for an engine.
#include "platform/webkit/WebKitLoader.h"

#include "platform/core/Log.h"
#include "platform/ui/WebEngineLauncher.h"
#include "platform/webkit/EngineModule.h"
#include "platform/webkit/SanitizerSuppressions.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

// The leak check's tracer crashes reading the thread-local blocks of the engine's module, which
// the loader moves as modules come (the sanitizer's runtime of this compiler reads a block the
// loader has since replaced): the program that loads the module has that scan off. What only
// the loader's own blocks, the window's library and the sound server's client then seem to
// lose is suppressed in SanitizerSuppressions.h.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
}

namespace webkit {

namespace {

// Without a display nothing is loaded: the toolkit would only find out the same.
bool hasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace

struct WebKitLoader::State {
    State(core::RunLoop& l, Options o) : loop(l), options(std::move(o)) {}

    core::RunLoop& loop;
    Options options;
    // Set by the load's thread, read on the main thread once it has ended.
    void* module = nullptr;
    std::unique_ptr<EngineModule> engine;
    bool toldNoDisplay = false;
    std::unique_ptr<ui::WebEngineLauncher> launcher;

    std::string modulePath() const {
        return options.modulePath.empty() ? defaultModulePath() : options.modulePath;
    }

    // On the load's thread: the module and the toolkit's libraries mapped and relocated, the
    // most of the engine's start, which needs no main thread.
    std::string load() {
        const std::string path = modulePath();
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module) return {};
        const char* why = dlerror();
        return why ? why : "cannot load " + path;
    }

    // On the main thread: the engine starts on the program's loop; says once why it cannot.
    ui::WebEngineFactory start(std::string error, const std::weak_ptr<State>& weak) {
        if (module) {
            auto startModule = reinterpret_cast<StartEngineModule>(dlsym(module, kStartEngineModule));
            EngineModule* started = nullptr;
            if (!startModule)
                error = modulePath() + " has no " + kStartEngineModule;
            else if (startModule(&loop, &options.engine, &started, &error))
                engine.reset(started);
        }
        if (!engine) {
            core::Log::line("web pages show as text: " + error);
            return {};
        }
        return [weak]() -> std::unique_ptr<ui::WebEngine> {
            auto state = weak.lock();
            return state && state->engine ? state->engine->makeEngine() : nullptr;
        };
    }
};

WebKitLoader::WebKitLoader(core::RunLoop& loop, Options options)
    : m_state(std::make_shared<State>(loop, std::move(options))) {
    std::weak_ptr<State> weak = m_state;
    State* state = m_state.get();
    // The launcher is the state's and waits for its thread when it ends: the thread may use it.
    m_state->launcher = std::make_unique<ui::WebEngineLauncher>(
        ui::WebEngineLauncher::Start{[state] { return state->load(); },
                                     [weak](const std::string& error) -> ui::WebEngineFactory {
                                         auto self = weak.lock();
                                         return self ? self->start(error, weak) : ui::WebEngineFactory();
                                     }});
}

WebKitLoader::~WebKitLoader() {
    // The engine ends here; its module stays mapped.
    m_state->engine.reset();
}

ui::WebEngineFactory WebKitLoader::factory() const {
    std::weak_ptr<State> weak = m_state;
    return [weak, engines = m_state->launcher->factory()]() -> std::unique_ptr<ui::WebEngine> {
        auto state = weak.lock();
        if (!state) return nullptr;
        if (!hasDisplay()) {
            if (!state->toldNoDisplay) core::Log::line("web pages show as text: no display");
            state->toldNoDisplay = true;
            return nullptr;
        }
        return engines();
    };
}

bool WebKitLoader::isRunning() const {
    return m_state->engine != nullptr;
}

std::string WebKitLoader::defaultModulePath() {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    const auto folder = ec ? std::filesystem::path(".") : program.parent_path();
    return (folder / "libsc_web_engine.so").string();
}

} // namespace webkit
