// The start benchmark's floor: the client's own program (its main, its front ends, the same
// libraries) with no browser engine to load, web pages shown as text. The client must start
// as fast as it does: the engine is loaded only at the first web page.
#include "platform/webkit/WebKitLoader.h"

namespace webkit {

struct WebKitLoader::State {};

WebKitLoader::WebKitLoader(core::RunLoop&, Options) : m_state(std::make_shared<State>()) {}

WebKitLoader::~WebKitLoader() = default;

ui::WebEngineFactory WebKitLoader::factory() const {
    return [] { return std::unique_ptr<ui::WebEngine>(); };
}

bool WebKitLoader::isRunning() const {
    return false;
}

std::string WebKitLoader::defaultModulePath() {
    return {};
}

} // namespace webkit
