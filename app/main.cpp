// The client program: reads the configuration, launches the app and drives it through a
// desktop window where there is a display, else from the terminal (a script or typed commands).
#include "common/environment/AppEnvironment.h"
#include "common/requests/HttpManager.h"
#include "common/requests/WebLoading.h"
#include "frontend/LogFile.h"
#include "frontend/ProgramOptions.h"
#include "frontend/SampleMedia.h"
#include "frontend/SdlAudio.h"
#include "frontend/TerminalFrontEnd.h"
#include "frontend/WindowFrontEnd.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/media/LocationManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/webkit/WebKitLoader.h"
#include "shell/AppDelegate.h"
#include "shell/ShellScreens.h"

#include <fstream>
#include <iostream>

using namespace school;

namespace {

int runTerminal(const ProgramOptions& options, std::shared_ptr<ui::Window> window, core::RunLoop& loop) {
    TerminalFrontEnd frontEnd(std::move(window), loop, std::cout);
    if (options.script.empty()) return frontEnd.runRepl(std::cin);
    std::ifstream script(options.script);
    if (!script) {
        std::cerr << "client: cannot read the script " << options.script << "\n";
        return 2;
    }
    return frontEnd.runScript(script, options.script);
}

} // namespace

int main(int argc, char** argv) {
    auto parsed = ProgramOptions::parse(argc, argv);
    if (!parsed) {
        std::cerr << "client: " << parsed.error().message << "\n" << ProgramOptions::usage();
        return 2;
    }
    const ProgramOptions options = std::move(parsed).value();
    if (options.help) {
        std::cout << ProgramOptions::usage() << "\n" << TerminalFrontEnd::helpText();
        return 0;
    }

    // The log file outlives the environment whose sink writes into it.
    std::unique_ptr<LogFile> logFile;
    core::Log::Sink logSink;
    if (!options.logFile.empty()) {
        auto opened = LogFile::open(options.logFile);
        if (!opened) {
            std::cerr << "client: " << opened.error().message << "\n";
            return 2;
        }
        logFile = std::move(opened).value();
        logSink = [file = logFile.get()](std::string_view line) { file->write(line); };
    }

    auto config = ProgramOptions::loadConfig(options);
    if (!config) {
        std::cerr << "client: " << config.error().message << "\n";
        return 2;
    }

    // The loop outlives the environment: its services hold the loop's I/O.
    core::RunLoop loop;
    AppEnvironment::Options environment;
    environment.dataRoot = !options.dataDir.empty() ? options.dataDir : config->dataRoot;
    environment.screenSize = {options.screenWidth ? double(options.screenWidth) : config->screenWidth,
                              options.screenHeight ? double(options.screenHeight) : config->screenHeight};
    environment.config = std::move(config).value();
    environment.logSink = std::move(logSink);
    const std::vector<std::string> caFiles = environment.config.caFiles;
    AppEnvironment env(std::move(environment));
    env.setScreens(std::make_shared<ShellScreens>());

    // The simulated camera: what it sees, and whether it has a torch.
    auto& camera = media::Camera::shared();
    camera.setHasTorch(env.config().cameraTorch);
    // The fixed position the device reports.
    auto& location = media::LocationServices::current();
    location.position.latitude = env.config().latitude;
    location.position.longitude = env.config().longitude;
    if (!options.camera.empty()) {
        if (!foundation::FileManager::exists(options.camera)) {
            std::cerr << "client: --camera: no such picture or folder: " << options.camera << "\n";
            return 2;
        }
        camera.setSource(options.camera);
    }
    // A first start: an album and a camera folder with two sample pictures in each.
    if (auto seeded = seedMediaFolders(graphics::Image::resourceDirectory() + "/samples",
                                       {media::PhotoLibrary::shared().folder(),
                                        options.camera.empty() ? camera.source() : std::string()});
        !seeded)
        core::Log::line("Warning: the sample pictures were not copied: " + seeded.error().message);

    // The window opens before the app launches, so that a missing display is told at once.
    std::unique_ptr<WindowFrontEnd> windowFrontEnd;
    if (options.window || (options.script.empty() && !options.repl && WindowFrontEnd::displayNamed())) {
        auto opened = WindowFrontEnd::open("client", ui::Screen::main().size());
        if (opened) {
            windowFrontEnd = std::move(opened).value();
        } else if (options.window) {
            std::cerr << "client: --window: " << opened.error().message << "\n";
            return 2;
        } else {
            std::cerr << "client: " << opened.error().message << "; commands from the terminal instead\n";
        }
    }

    // Web pages run in the browser engine where there is a display, loaded and started at the
    // first web page (after the window, whose library must be the first to use the display);
    // without one they are shown as their title and text, read through the app's HTTP client.
    // The engine ends before the environment's screens do.
    auto webEngine = std::make_unique<webkit::WebKitLoader>(
        loop, webkit::WebKitLoader::Options{{caFiles, ui::Screen::main().scale()}, {}});
    ui::WebView::setEngineFactory(webEngine->factory());
    WebLoading::install(HttpManager::shared());

    // Sounds are heard where the machine has an output; otherwise they are recorded.
    auto sdlAudio = SdlAudio::install();

    auto& app = ui::Application::shared();
    auto delegate = std::make_shared<AppDelegate>();
    app.setDelegate(delegate);
    if (!app.launch()) {
        std::cerr << "client: the app did not launch\n";
        return 1;
    }

    const int status = windowFrontEnd ? windowFrontEnd->run(delegate->window(), loop)
                                      : runTerminal(options, delegate->window(), loop);
    sdlAudio.reset();
    windowFrontEnd.reset();
    app.terminate();
    ui::WebView::setEngineFactory({});
    webEngine.reset();
    WebLoading::uninstall();
    // The environment's end is the program's shutdown (see AppEnvironment).
    return status;
}
