/*
 * Builds Settings from a JSON document and from the command line. load reads a file whole and
 * hands the parsed value to fromValue. fromValue starts from the struct's defaults and overwrites
 * only the fields present, checking each for type and range and stopping at the first bad one.
 * fromArguments parses the flags first, then loads the named file or the default one, then lets
 * the flags override the file, and finally refuses settings that have no socket pass phrase.
 */
#include "standin/Settings.h"

#include "platform/foundation/Json.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace standin {

using foundation::Value;

namespace {

// Errors read like "conf.json: field \"ports.http\" must be a port number", with the source first
// so a person can find the file.
core::Error fieldError(const std::string& source, const std::string& field, const std::string& what) {
    return core::makeError(source + ": field \"" + field + "\" " + what);
}

// The range is checked on integerValue before intValue narrows it, so 70000 is refused rather than
// truncated. Port 0 is accepted and later means a free port. On failure out is left as it was.
bool readPort(const Value& v, int& out) {
    if (!v.isInteger() || v.integerValue() < 0 || v.integerValue() > 65535) return false;
    out = v.intValue();
    return true;
}

} // namespace

// The file is read in binary mode so the bytes reach the JSON parser unchanged. Every error is
// prefixed with the path.
core::Result<Settings> Settings::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::makeError(path + ": cannot read the configuration file");
    std::ostringstream ss;
    ss << in.rdbuf();
    auto doc = foundation::json::parse(ss.str());
    if (!doc) return core::makeError(path + ": not valid JSON (" + doc.error().message + ")");
    return fromValue(doc.value(), path);
}

// A field that is absent (isNothing) keeps its default. A field that is present but wrong ends the
// whole call with an error, so a half-filled Settings is never returned.
core::Result<Settings> Settings::fromValue(const Value& doc, const std::string& source) {
    if (!doc.isDictionary()) return core::makeError(source + ": the configuration must be a JSON object");
    Settings s;
    struct TextField {
        const char* name;
        std::string* target;
    };
    // Each table row pairs a key with a pointer into s, so one loop checks a whole group. A
    // present empty text is refused rather than read as unset: an "adminToken" of "" is an error,
    // while leaving the key out keeps the token empty.
    const TextField texts[] = {{"bindAddress", &s.bindAddress},
                               {"dataDir", &s.dataDir},
                               {"fixture", &s.fixturePath},
                               {"socketPassPhrase", &s.socketPassPhrase},
                               {"adminToken", &s.adminToken}};
    for (const auto& f : texts) {
        const Value& v = doc[f.name];
        if (v.isNothing()) continue;
        if (!v.isText() || v.text().empty()) return fieldError(source, f.name, "must be a non-empty text");
        *f.target = v.text();
    }
    // Ports may be given in part. For example, {"ports": {"http": 0}} changes only http, and the
    // other four keep their defaults.
    if (const Value& ports = doc["ports"]; !ports.isNothing()) {
        if (!ports.isDictionary()) return fieldError(source, "ports", "must be an object");
        struct PortField {
            const char* name;
            int* target;
        };
        const PortField fields[] = {{"security", &s.ports.security},
                                    {"http", &s.ports.http},
                                    {"file", &s.ports.file},
                                    {"socket", &s.ports.socket},
                                    {"admin", &s.ports.admin}};
        for (const auto& f : fields) {
            const Value& v = ports[f.name];
            if (v.isNothing()) continue;
            if (!readPort(v, *f.target))
                return fieldError(source, std::string("ports.") + f.name, "must be a port number");
        }
    }
    // The status may be any integer and the url any text, including an empty one.
    if (const Value& version = doc["versionCheck"]; !version.isNothing()) {
        if (!version.isDictionary()) return fieldError(source, "versionCheck", "must be an object");
        if (const Value& status = version["status"]; !status.isNothing()) {
            if (!status.isInteger()) return fieldError(source, "versionCheck.status", "must be an integer");
            s.versionStatus = status.intValue();
        }
        if (const Value& url = version["url"]; !url.isNothing()) {
            if (!url.isText()) return fieldError(source, "versionCheck.url", "must be a text");
            s.versionUrl = url.text();
        }
    }
    struct SizeField {
        const char* name;
        std::size_t* target;
    };
    const SizeField sizes[] = {{"maxJsonBodyBytes", &s.maxJsonBodyBytes},
                               {"maxUploadBytes", &s.maxUploadBytes},
                               {"uploadBytesPerUserADay", &s.uploadBytesPerUserADay}};
    for (const auto& f : sizes) {
        const Value& v = doc[f.name];
        if (v.isNothing()) continue;
        // These sizes have a floor of 1024 and no ceiling. A negative number fails the same floor
        // test.
        if (!v.isInteger() || v.integerValue() < 1024)
            return fieldError(source, f.name, "must be at least 1024");
        *f.target = static_cast<std::size_t>(v.integerValue());
    }
    // The bytes of stored texts: from a few characters' worth up.
    const SizeField textSizes[] = {{"maxNameBytes", &s.maxNameBytes},
                                   {"maxDeviceTokenBytes", &s.maxDeviceTokenBytes},
                                   {"maxDeviceFieldBytes", &s.maxDeviceFieldBytes},
                                   {"maxHashBytes", &s.maxHashBytes}};
    // These limits must lie from 32 to 65536 bytes.
    for (const auto& f : textSizes) {
        const Value& v = doc[f.name];
        if (v.isNothing()) continue;
        if (!v.isInteger() || v.integerValue() < 32 || v.integerValue() > 65536)
            return fieldError(source, f.name, "must be an integer from 32 to 65536");
        *f.target = static_cast<std::size_t>(v.integerValue());
    }
    // Each count carries its own bounds and a setter, because the targets are int, int64 and
    // size_t. The range check runs before the setter's cast, so a value such as 10'000'000 is
    // known to fit an int.
    struct CountField {
        const char* name;
        std::int64_t min;
        std::int64_t max;
        std::function<void(std::int64_t)> set;
    };
    const CountField counts[] = {
        {"passwordHashIterations", 1000, 10'000'000,
         [&](std::int64_t v) { s.passwordHashIterations = static_cast<int>(v); }},
        {"sessionLifetimeSeconds", 60, 366LL * 24 * 3600,
         [&](std::int64_t v) { s.sessionLifetimeSeconds = v; }},
        {"sessionsPerUser", 1, 100'000,
         [&](std::int64_t v) { s.sessionsPerUser = static_cast<std::size_t>(v); }},
        {"loginMaxFailures", 1, 1000, [&](std::int64_t v) { s.loginMaxFailures = static_cast<int>(v); }},
        {"loginLockSeconds", 1, 24 * 3600, [&](std::int64_t v) { s.loginLockSeconds = static_cast<int>(v); }},
        {"httpHeadSeconds", 1, 600, [&](std::int64_t v) { s.httpHeadSeconds = static_cast<int>(v); }},
        {"httpKeepAliveSeconds", 1, 600,
         [&](std::int64_t v) { s.httpKeepAliveSeconds = static_cast<int>(v); }},
        {"httpBodySeconds", 1, 3600, [&](std::int64_t v) { s.httpBodySeconds = static_cast<int>(v); }},
        {"httpBodyLeastBytesPerSecond", 1, 1'000'000'000,
         [&](std::int64_t v) { s.httpBodyLeastBytesPerSecond = static_cast<std::size_t>(v); }},
        {"httpBodyMostSeconds", 1, 24 * 3600,
         [&](std::int64_t v) { s.httpBodyMostSeconds = static_cast<int>(v); }},
        {"httpBodiesPerAddress", 1, 100000,
         [&](std::int64_t v) { s.httpBodiesPerAddress = static_cast<std::size_t>(v); }},
        {"httpMaxWaiting", 1, 100000,
         [&](std::int64_t v) { s.httpMaxWaiting = static_cast<std::size_t>(v); }},
        {"socketAuthenticationSeconds", 1, 600,
         [&](std::int64_t v) { s.socketAuthenticationSeconds = static_cast<int>(v); }},
        {"socketHeartbeatSeconds", 1, 600,
         [&](std::int64_t v) { s.socketHeartbeatSeconds = static_cast<int>(v); }},
        {"socketMaxConnections", 1, 1'000'000,
         [&](std::int64_t v) { s.socketMaxConnections = static_cast<std::size_t>(v); }},
        {"chatMessagesPerUserAMinute", 1, 1'000'000,
         [&](std::int64_t v) { s.chatMessagesPerUserAMinute = static_cast<std::size_t>(v); }},
        {"feedbackPerUserADay", 1, 1'000'000,
         [&](std::int64_t v) { s.feedbackPerUserADay = static_cast<std::size_t>(v); }},
        {"friendRequestsPerUserADay", 1, 1'000'000,
         [&](std::int64_t v) { s.friendRequestsPerUserADay = static_cast<std::size_t>(v); }},
        {"deviceRowsPerAddressADay", 1, 1'000'000,
         [&](std::int64_t v) { s.deviceRowsPerAddressADay = static_cast<std::size_t>(v); }},
        {"deviceRowsPerUserADay", 1, 1'000'000,
         [&](std::int64_t v) { s.deviceRowsPerUserADay = static_cast<std::size_t>(v); }},
        {"smsCodeAddressMaxFailures", 1, 1'000'000,
         [&](std::int64_t v) { s.smsCodeAddressMaxFailures = static_cast<int>(v); }},
    };
    for (const auto& f : counts) {
        const Value& v = doc[f.name];
        if (v.isNothing()) continue;
        // The message quotes the bounds. For example, sessionLifetimeSeconds gives "must be an
        // integer from 60 to 31622400", where 366 × 24 × 3600 = 31,622,400.
        if (!v.isInteger() || v.integerValue() < f.min || v.integerValue() > f.max)
            return fieldError(source, f.name,
                              "must be an integer from " + std::to_string(f.min) + " to " +
                                  std::to_string(f.max));
        f.set(v.integerValue());
    }
    return s;
}

// A base of 0 makes all five ports 0, so the system picks each one. A base of 9000 gives security
// 9000, http 9001, file 9002, socket 9003 and admin 9004, in the order of Ports' fields.
void Settings::setPortBase(int base) {
    auto at = [base](int offset) { return base == 0 ? 0 : base + offset; };
    ports = Ports{at(0), at(1), at(2), at(3), at(4)};
}

core::Result<Settings> Settings::fromArguments(const std::vector<std::string>& args,
                                               const std::string& defaultConfigPath) {
    std::string configPath;
    std::string dataDir;
    // -1 means the flag was not given, since 0 is a meaningful base.
    int portBase = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // next takes the following argument by advancing i, so the loop does not read that value
        // as a flag. It returns false when the flag is the last argument.
        auto next = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string value;
        if (a == "--config") {
            if (!next(configPath)) return core::makeError("--config needs a file");
        } else if (a == "--data-dir") {
            if (!next(dataDir) || dataDir.empty()) return core::makeError("--data-dir needs a folder");
        } else if (a == "--port-base") {
            if (!next(value)) return core::makeError("--port-base needs a number");
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // The check refuses empty text, trailing characters such as "12x", and bases outside 0
            // or 1024..65531. The top of 65531 keeps base+4 a valid port. A huge input that strtol
            // clamps to LONG_MAX fails the same bound. So "0" and "65531" pass, while "80" fails.
            if (value.empty() || *end != '\0' || n < 0 || n > 65535 - 4 || (n > 0 && n < 1024))
                return core::makeError("--port-base must be 0 or a port from 1024 to 65531");
            portBase = static_cast<int>(n);
        } else {
            // Every other argument, positional ones included, is an error.
            return core::makeError("unknown argument \"" + a + "\"");
        }
    }
    Settings s;
    // A file named with --config must load. The default path is tried only when it exists: a
    // missing one leaves the defaults, but one that exists and is not valid is an error. The
    // error_code form of exists does not throw and yields false on failure.
    if (!configPath.empty()) {
        auto loaded = load(configPath);
        if (!loaded) return loaded.error();
        s = std::move(loaded.value());
    } else if (std::error_code ec;
               !defaultConfigPath.empty() && std::filesystem::exists(defaultConfigPath, ec)) {
        auto loaded = load(defaultConfigPath);
        if (!loaded) return loaded.error();
        s = std::move(loaded.value());
    }
    // Flags are applied after the file, so they override it.
    if (!dataDir.empty()) s.dataDir = dataDir;
    if (portBase >= 0) s.setPortBase(portBase);
    // The pass phrase has no default and no flag, so only a configuration file can supply it.
    if (s.socketPassPhrase.empty())
        return core::makeError("no socket pass phrase: give a configuration file with \"socketPassPhrase\"");
    return s;
}

} // namespace standin
