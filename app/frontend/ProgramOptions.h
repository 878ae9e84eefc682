#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Config.h"

#include <string>

namespace school {

// The client program's command line.
struct ProgramOptions {
    std::string configFile; // empty: the checkout's config/client.json when present
    std::string dataDir;
    std::string script;
    std::string logFile; // empty: standard error
    std::string camera;  // a picture file or folder in front of the camera; empty: the default
    int screenWidth = 0; // 0: from the configuration
    int screenHeight = 0;
    bool repl = false;
    bool window = false; // the desktop window even where none would open by itself
    bool help = false;

    static core::Result<ProgramOptions> parse(int argc, const char* const* argv);
    static std::string usage();
    // The configuration file named, else the checkout's default, else the built-in defaults.
    static core::Result<foundation::Config> loadConfig(const ProgramOptions& options);
};

} // namespace school
