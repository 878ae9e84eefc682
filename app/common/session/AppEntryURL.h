#pragma once

#include <string>

namespace school {

// The address at which a web application opens for this session: the session id becomes the
// value of the app address's first parameter (the one whose "=" comes first), the rest of the
// address is kept. An address without "=" gets "=" and the session id at its end (an app
// address ending in "?token" opens at "?token=<id>"); an empty one stays empty.
struct AppEntryURL {
    static std::string make(const std::string& openUrl, const std::string& ssid);
    // The part of an app address before its first "=" (the whole address without one): what
    // the web page recognises an app's entry address by.
    static std::string base(const std::string& openUrl);
};

} // namespace school
