#pragma once

#include <string>

namespace school {

// The parts of a "scheme://authority/path?query#fragment" address the web page's classes look
// at; an address without "://" has only its scheme (the text before the first ":").
struct WebAddress {
    std::string scheme;
    std::string authority; // "host" or "host:port"
    std::string path;      // from the "/" after the authority up to "?" or "#"

    static WebAddress of(const std::string& url);
    // The address without "#" and its fragment.
    static std::string withoutFragment(const std::string& url);
};

} // namespace school
