/*
 * Builds a Config from a JSON file or an already parsed Value. It starts from the struct's
 * defaults and overwrites only the fields the document contains. Each field is checked for type
 * and range, and the first bad field returns an error naming the source and the field, so no
 * partly read Config is returned. originOf trims a URL to its scheme, host and port.
 */
#include "platform/foundation/Config.h"

#include "platform/foundation/Json.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace foundation {

namespace {

core::Error fieldError(const std::string& source, const std::string& field, const std::string& what) {
    // Produces messages such as: cfg.json: field "socketPort" must be a port number.
    return core::makeError(source + ": field \"" + field + "\" " + what);
}

} // namespace

core::Result<Config> Config::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::makeError(path + ": cannot read the configuration file");
    std::ostringstream ss;
    // Reads the whole file before parsing, so the JSON errors refer to its full text.
    ss << in.rdbuf();
    auto doc = json::parse(ss.str());
    if (!doc) return core::makeError(path + ": not valid JSON (" + doc.error().message + ")");
    return fromValue(doc.value(), path);
}

core::Result<Config> Config::fromValue(const Value& doc, const std::string& source) {
    if (!doc.isDictionary()) return core::makeError(source + ": the configuration must be a JSON object");
    Config c;
    struct TextField {
        const char* name;
        std::string* target;
    };
    // Each entry points into c, so one loop fills all the text fields; an absent key keeps its
    // default, and a number or list where a text belongs is refused.
    const TextField texts[] = {
        {"securityServer", &c.securityServer},
        {"apiServer", &c.apiServer},
        {"circleServer", &c.circleServer},
        {"fileServer", &c.fileServer},
        {"webServer", &c.webServer},
        {"openPlatform", &c.openPlatform},
        {"socketHost", &c.socketHost},
        {"socketPassPhrase", &c.socketPassPhrase},
        {"dataRoot", &c.dataRoot},
        {"serviceHotline", &c.serviceHotline},
    };
    for (const auto& f : texts) {
        const Value& v = doc[f.name];
        if (v.isNothing()) continue;
        if (!v.isText()) return fieldError(source, f.name, "must be a text");
        *f.target = v.text();
    }
    if (const Value& port = doc["socketPort"]; !port.isNothing()) {
        // Accepts only a JSON integer from 1 to 65535; 0, -1 and 70000 fail.
        if (!port.isInteger() || port.integerValue() <= 0 || port.integerValue() > 65535)
            return fieldError(source, "socketPort", "must be a port number");
        c.socketPort = port.intValue();
    }
    if (const Value& cas = doc["caFiles"]; !cas.isNothing()) {
        if (!cas.isArray()) return fieldError(source, "caFiles", "must be a list of file paths");
        for (const auto& item : cas.items()) {
            if (!item.isText()) return fieldError(source, "caFiles", "must be a list of file paths");
            // Appended to the empty default list in file order.
            c.caFiles.push_back(item.text());
        }
    }
    if (const Value& screen = doc["screen"]; !screen.isNothing()) {
        int w = 0;
        int h = 0;
        char x = 0;
        std::istringstream ss(screen.text());
        // A text such as "375x667px" fails because peek finds "px" left unread; "375 x 667" passes
        // because >> skips spaces; "0x10" fails on the width test.
        if (!screen.isText() || !(ss >> w >> x >> h) || x != 'x' || w <= 0 || h <= 0 ||
            ss.peek() != std::char_traits<char>::eof())
            return fieldError(source, "screen", "must look like \"375x667\"");
        c.screenWidth = w;
        c.screenHeight = h;
    }
    if (const Value& torch = doc["cameraTorch"]; !torch.isNothing()) {
        if (!torch.isBool()) return fieldError(source, "cameraTorch", "must be true or false");
        c.cameraTorch = torch.boolValue();
    }
    if (const Value& position = doc["position"]; !position.isNothing()) {
        const Value& lat = position["latitude"];
        const Value& lon = position["longitude"];
        // Booleans are excluded explicitly beside the isNumber test, and the bounds are inclusive:
        // latitude 90 passes and 90.5 fails.
        if (!position.isDictionary() || !lat.isNumber() || !lon.isNumber() || lat.isBool() || lon.isBool() ||
            std::abs(lat.doubleValue()) > 90 || std::abs(lon.doubleValue()) > 180)
            return fieldError(source, "position",
                              "must be {\"latitude\": -90..90, \"longitude\": -180..180}");
        c.latitude = lat.doubleValue();
        c.longitude = lon.doubleValue();
    }
    // A pass phrase given as an empty text passes the text loop but is refused here, while an
    // absent key leaves it empty without error.
    if (doc.contains("socketPassPhrase") && c.socketPassPhrase.empty())
        return fieldError(source, "socketPassPhrase", "must not be empty");
    return c;
}

std::string Config::originOf(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto slash = url.find('/', scheme + 3);
    return slash == std::string::npos ? url : url.substr(0, slash);
}

} // namespace foundation
