// The program's side of the engine's module: no toolkit header here, the module is loaded
// with dlopen when the first web view asks for an engine.
#include "platform/webkit/WebKitLoader.h"

#include "platform/core/Log.h"
#include "platform/webkit/EngineModule.h"
#include "platform/webkit/SanitizerSuppressions.h"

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

struct WebKitLoader::State {
    State(core::RunLoop& l, Options o) : loop(l), options(std::move(o)) {}

    core::RunLoop& loop;
    Options options;
    bool tried = false;
    std::unique_ptr<EngineModule> engine;

    // Loads and starts the engine the first time; says once why it cannot.
    EngineModule* start() {
        if (tried) return engine.get();
        tried = true;
        const std::string path = options.modulePath.empty() ? defaultModulePath() : options.modulePath;
        std::string error;
        // Without a display nothing is loaded: the toolkit would only find out the same.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            error = "no display";
        } else if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            auto startModule = reinterpret_cast<StartEngineModule>(dlsym(module, kStartEngineModule));
            EngineModule* started = nullptr;
            if (!startModule)
                error = path + " has no " + kStartEngineModule;
            else if (startModule(&loop, &options.engine, &started, &error))
                engine.reset(started);
        } else {
            const char* why = dlerror();
            error = why ? why : "cannot load " + path;
        }
        if (!engine) core::Log::line("web pages show as text: " + error);
        return engine.get();
    }
};

WebKitLoader::WebKitLoader(core::RunLoop& loop, Options options)
    : m_state(std::make_shared<State>(loop, std::move(options))) {}

WebKitLoader::~WebKitLoader() {
    // The engine ends here; its module stays mapped.
    m_state->engine.reset();
}

ui::WebEngineFactory WebKitLoader::factory() const {
    std::weak_ptr<State> weak = m_state;
    return [weak]() -> std::unique_ptr<ui::WebEngine> {
        auto state = weak.lock();
        if (!state) return nullptr;
        EngineModule* engine = state->start();
        return engine ? engine->makeEngine() : nullptr;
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
