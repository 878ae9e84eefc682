#pragma once

// The base of the app's tests: each test runs in an environment of its own (see
// AppEnvironment), so that nothing one test leaves behind reaches the next.

#include "common/environment/AppEnvironment.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/net/testing/FakeHttpTransport.h"
#include "platform/net/testing/FakeSocketClient.h"
#include "shell/ShellScreens.h"
#include "tests/support/recording_screens.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace school::test {

// A run loop on a manual clock, a fresh data root, the fixed font metrics (so that sizes of
// texts are exact), the log captured in logLines, and the network played by fakes: `http`
// answers the app's requests on the loop, `fake` is the long connection's socket once the app
// has asked for it. Tests of real loopback I/O (the picture downloads, end to end) ask for
// Network::Real and wait for it with a bounded runUntil; timers still wait for the manual clock.
class AppTest : public ::testing::Test {
protected:
    enum class Network { Fake, Real };

    explicit AppTest(Network network = Network::Fake) : m_network(network) { start(); }
    ~AppTest() override {
        m_env.reset();
        // The wall clock's test settings are the tests' own.
        foundation::setCurrentDateForTesting(std::nullopt);
        foundation::setDefaultTimeZone("");
    }

    AppEnvironment& env() { return *m_env; }

    // Puts the navigation seam's recording fake in place of the shell's screens (until the
    // next restart): what the screen under test opens in another feature is then recorded,
    // not built.
    RecordingScreens& recordScreens() {
        auto screens = std::make_shared<RecordingScreens>();
        m_env->setScreens(screens);
        return *screens;
    }

    // A new start of the program on the same data root: the environment ends (every service
    // with it) and a new one begins, reading the files again. The loop, the log and the fake
    // network's answers stay, as the service's side outlives the client.
    void restart() {
        const foundation::Config config = m_env->config();
        m_env.reset();
        start(config);
    }

    bool logged(std::string_view line) const {
        std::lock_guard lock(logMutex);
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }
    bool loggedStartingWith(std::string_view prefix) const {
        std::lock_guard lock(logMutex);
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    std::size_t logCountStartingWith(std::string_view prefix) const {
        std::lock_guard lock(logMutex);
        return static_cast<std::size_t>(std::count_if(
            logLines.begin(), logLines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
    }
    bool anyLogContains(std::string_view text) const {
        std::lock_guard lock(logMutex);
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory dataDir;
    // Lines may come from other threads (a stand-in's, real transfers): they are added under
    // logMutex, which a test of real I/O holds while it reads them.
    mutable std::mutex logMutex;
    std::vector<std::string> logLines;
    std::shared_ptr<net::FakeHttpTransport> http;
    std::shared_ptr<net::FakeSocketClient> fake;

private:
    void start(foundation::Config config = {}) {
        AppEnvironment::Options options;
        options.dataRoot = dataDir.path();
        options.config = std::move(config);
        options.fontMetrics = graphics::FontMetrics::fixed();
        options.logSink = [this](std::string_view line) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(line);
        };
        m_env = std::make_unique<AppEnvironment>(std::move(options));
        m_env->setScreens(std::make_shared<ShellScreens>());
        if (m_network == Network::Real) return;
        auto previous = http;
        http = std::make_shared<net::FakeHttpTransport>(loop);
        if (previous) http->setResponder(previous->responder());
        m_env->setHttpTransport(http);
        m_env->setSocketFactory([this](core::RunLoop& l) {
            fake = std::make_shared<net::FakeSocketClient>(l);
            return fake;
        });
    }

    Network m_network;
    std::unique_ptr<AppEnvironment> m_env;
};

} // namespace school::test
