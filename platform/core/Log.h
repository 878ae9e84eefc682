#pragma once

#include "platform/core/Result.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace core {

// Free-text log lines, as the system writes them, to standard error or to a sink that
// tests capture. Every line passes through the secret mask first: a secret registered
// here (a password, a digest, a session id, an SMS code, the socket pass phrase) never
// reaches the output; it is replaced by "******".
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void line(std::string_view text);
    // Replaces the sink; an empty sink restores standard error. Returns the previous one.
    static Sink setSink(Sink sink);

    // A sink that takes no line (benchmarks, the fuzz harness): while it is the sink,
    // line() neither masks nor writes, and enabled() is false.
    static Sink discard();
    // Whether a line would be written anywhere. A line built only to be logged, on a path
    // that runs for every frame, is built only when this holds.
    static bool enabled();

    // Registers a secret to mask in every later line. Texts shorter than four characters
    // are not registered: masking them would blank ordinary numbers and words.
    static void addSecret(std::string_view secret);
    static void removeSecret(std::string_view secret);
    static void clearSecrets();
    // The text with every registered secret masked.
    static std::string mask(std::string_view text);

    // Logs the message of a failed status; true when it failed. For what may fail without
    // stopping the caller, such as a write of a user's file.
    static bool failed(const Status& status);

    static constexpr std::string_view kMask = "******";

    // Replaces the sink until the scope ends (an empty sink keeps the one before); then the
    // sink and the secrets are as they were before it (secrets registered meanwhile are
    // forgotten). The program's environment holds one, so that a test's captured lines and
    // secrets end with the test.
    class Scope {
    public:
        explicit Scope(Sink sink);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Sink m_previousSink;
        std::set<std::string> m_previousSecrets;
    };
};

} // namespace core
