/*
 * Turns the command line into ProgramOptions and picks the configuration to load. parse walks the
 * arguments once, taking the next argument as the value of options that need one, and stops at the
 * first unknown or malformed option; after the loop it rejects clashing combinations of --script,
 * --repl and --window. loadConfig uses the named file first, then the checkout's
 * config/client.json when the build defines SC_SOURCE_DIR and that file exists, then the built-in
 * defaults.
 */
#include "frontend/ProgramOptions.h"

#include "cmake/build_paths.h"
#include "platform/foundation/FileManager.h"

#include <charconv>
#include <string_view>

namespace school {

namespace {

core::Error bad(std::string message) {
    return core::makeError(std::move(message));
}

// "375x667" with both sides from 100 to 4096 points.
bool parseScreen(std::string_view text, int& width, int& height) {
    // Splits at the first 'x': "375x667" gives width 375 and height 667, while "375x" fails
    // because its empty height part does not parse.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto number = [](std::string_view part, int& out) {
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        // Every character of the part must be consumed, so "37a5" fails, and the number must lie
        // from 100 to 4096.
        return ec == std::errc() && ptr == part.data() + part.size() && out >= 100 && out <= 4096;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

} // namespace

std::string ProgramOptions::usage() {
    return "usage: client [--config FILE] [--data-dir DIR] [--screen WxH] [--script FILE | --repl | "
           "--window]\n"
           "              [--log FILE] [--camera FILE|DIR] [--help]\n"
           "  --config FILE   the client configuration (default: config/client.json of the checkout)\n"
           "  --data-dir DIR  where the app keeps its files\n"
           "  --screen WxH    the screen size in points (default 320x568)\n"
           "  --script FILE   run the commands of FILE, then end (exit 1 on the first failure)\n"
           "  --repl          read commands from standard input (the default without a display)\n"
           "  --window        show the app in a window (the default where DISPLAY or WAYLAND_DISPLAY\n"
           "                  is set); fails without a display\n"
           "  --log FILE      write the log there instead of standard error\n"
           "  --camera FILE|DIR  what the camera sees: a picture, or a folder of pictures shown\n"
           "                  in turn (default: the Camera folder of the data folder)\n";
}

core::Result<ProgramOptions> ProgramOptions::parse(int argc, const char* const* argv) {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the following argument as the value; a missing or empty next argument is an error,
        // so an empty --log value fails rather than meaning standard error.
        auto value = [&](std::string& out) -> core::Status {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty())
                return bad(std::string(arg) + " needs a value");
            // Advancing i here keeps the value from being read as an option on the next turn.
            out = argv[++i];
            return {};
        };
        core::Status status;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--repl") {
            options.repl = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--config") {
            status = value(options.configFile);
        } else if (arg == "--data-dir") {
            status = value(options.dataDir);
        } else if (arg == "--script") {
            status = value(options.script);
        } else if (arg == "--log") {
            status = value(options.logFile);
        } else if (arg == "--camera") {
            status = value(options.camera);
        } else if (arg == "--screen") {
            std::string size;
            status = value(size);
            // The size is parsed only when a value was taken; a bad size returns at once with its
            // own message.
            if (status && !parseScreen(size, options.screenWidth, options.screenHeight))
                return bad("--screen takes WIDTHxHEIGHT in points, e.g. 375x667");
        } else {
            return bad("unknown option " + std::string(arg));
        }
        if (!status) return status.error();
    }
    // The mode checks run after every argument is read, so the order of options on the line does
    // not matter.
    if (options.repl && !options.script.empty()) return bad("--script and --repl exclude each other");
    if (options.window && (options.repl || !options.script.empty()))
        return bad("--window excludes --script and --repl");
    return options;
}

core::Result<foundation::Config> ProgramOptions::loadConfig(const ProgramOptions& options) {
    if (!options.configFile.empty()) return foundation::Config::load(options.configFile);
#ifdef SC_SOURCE_DIR
    // SC_SOURCE_DIR comes from the build paths header; without it, only a named file or the
    // defaults can be used.
    const std::string checkoutDefault = std::string(SC_SOURCE_DIR) + "/config/client.json";
    if (foundation::FileManager::exists(checkoutDefault)) return foundation::Config::load(checkoutDefault);
#endif
    return foundation::Config::defaults();
}

} // namespace school
