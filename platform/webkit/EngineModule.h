#pragma once

#include "platform/ui/WebEngine.h"
#include "platform/webkit/WebKitRuntime.h"

#include <memory>
#include <string>

namespace core {
class RunLoop;
}

namespace webkit {

// What the engine's module (libsc_web_engine.so) gives the program that loads it: engines for
// web views while it lives. Its parts are virtual, so that the program calls into the module
// without linking it; the module takes the platform's own functions from the program.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Null once the engine cannot make one.
    virtual std::unique_ptr<ui::WebEngine> makeEngine() = 0;
};

// The module's one entry point, looked up by this name: starts the engine on the loop, or
// says why it cannot (no display). `out` gets the running engine.
using StartEngineModule = bool (*)(core::RunLoop* loop, const WebKitRuntime::Options* options,
                                   EngineModule** out, std::string* error);
inline constexpr const char* kStartEngineModule = "sc_start_web_engine";

} // namespace webkit
