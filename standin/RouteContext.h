#pragma once

#include "standin/LimitClock.h"

#include <string>

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class LoginThrottle;
class LongConnectionAdmin;
class Notices;
class RateLimit;
class SmsOutbox;
struct Settings;
class Store;
class VersionCheck;

// What a route group may use: the four listeners and the services the stand-in shares between
// them. The service owns it for as long as its listeners run, so handlers may keep a reference
// to it or to any of its members.
struct RouteContext {
    httplib::Server& security; // HTTPS: log-in, people, rosters, bindings, account, notices
    httplib::Server& http;     // the API, circle and web-page server
    httplib::Server& files;
    httplib::Server& admin; // loopback only
    Store& store;
    Faults& faults;
    VersionCheck& version;
    Notices& notices;
    // Wrong passwords lock an account; wrong activation codes lock an address and a user;
    // wrong SMS codes lock a number, an address and a user.
    LoginThrottle& passwords;
    LoginThrottle& codes;
    LoginThrottle& smsCodes;
    // The codes of text messages, for the roads that prove a mobile number.
    SmsOutbox& sms;
    // How many posts and comments a user adds to the circle in a while.
    RateLimit& circleAdditions;
    // What else one user may add in a while: the bytes of uploads, feedback and friend
    // requests, each a day.
    RateLimit& uploadBytes;
    RateLimit& feedback;
    RateLimit& friendRequests;
    // The clock of the limits above, which the admin interface moves forward.
    MovableClock& clock;
    // Null when no long connection runs.
    LongConnectionAdmin* socket = nullptr;
    std::string adminToken;
    // "http://host:port" of the http listener as clients reach it.
    std::string webServer;
    // "http://host:port/" of the file server as clients reach it.
    std::string fileServer;
    // The configured bounds (the bytes of stored texts among them).
    const Settings& settings;
    // Device rows added within a day: by an address without a session, by a user with one.
    RateLimit& deviceRowsOfAddresses;
    RateLimit& deviceRowsOfUsers;
};

// Mounts every route group on its listener. A new group is a file of its own with a small
// mount function taking the context, and one line in RouteGroups.cpp.
void mountRouteGroups(const RouteContext& context);

} // namespace standin
