#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace foundation {

// Where the servers are, and the few settings that must not be built into the program.
// Read from one JSON file; every field has a default that points at the stand-in on
// loopback, except the socket pass phrase, which only a file supplies.
struct Config {
    std::string securityServer = "https://127.0.0.1:8090/v2"; // HTTPS JSON API
    std::string apiServer = "http://127.0.0.1:8080/v2";       // version, token, guide pages
    std::string circleServer = "http://127.0.0.1:8080/v2";    // circle posts
    std::string fileServer = "http://127.0.0.1:8999/";        // uploads and downloads by key
    std::string webServer = "http://127.0.0.1:8080";          // the service's web pages
    std::string openPlatform = "https://127.0.0.1:8090";      // web applications over https
    std::string serviceHotline = "400-800-0000";              // the operator's telephone line
    std::string socketHost = "127.0.0.1";                     // long connection
    int socketPort = 8007;
    std::string socketPassPhrase;
    // Extra trusted CA certificates (PEM files), beside the system store.
    std::vector<std::string> caFiles;
    // Data root; empty means the user's data directory.
    std::string dataRoot;
    int screenWidth = 320;
    int screenHeight = 568;
    // Whether the camera has a torch (the machine's camera is simulated and has none).
    bool cameraTorch = false;
    // The device's fixed position (degrees): there is no receiver here.
    double latitude = 31.2304;
    double longitude = 121.4737;

    static Config defaults() { return {}; }
    // Reads a configuration file. A missing or malformed file, or a field of the wrong
    // type, gives an error that names the file and the field.
    static core::Result<Config> load(const std::string& path);
    // Reads from an already parsed document; source names it in messages.
    static core::Result<Config> fromValue(const Value& doc, const std::string& source);

    // "scheme://host:port" of an address ("https://127.0.0.1:8090/v2" gives "https://127.0.0.1:8090").
    static std::string originOf(const std::string& url);
};

} // namespace foundation
