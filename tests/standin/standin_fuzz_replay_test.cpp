#include "StandinTestSupport.h"
#include "cmake/build_paths.h"
#include "fuzz/StandinHarness.h"
#include "platform/foundation/FileManager.h"

#include <gtest/gtest.h>

namespace {

// The stand-in fuzzer's seeds and every crash it ever found, replayed through the same
// harness in every build (the sanitizer build included), so that a fixed fault stays fixed.
TEST(StandinFuzzReplay, KeptInputsRunCleanly) {
    std::size_t replayed = 0;
    standin_fuzz::Harness harness;
    for (const char* folder : {"/fuzz/standin-corpus", "/fuzz/standin-regressions"}) {
        const std::string dir = std::string(SC_SOURCE_DIR) + folder;
        auto names = foundation::FileManager::contentsOfDirectory(dir);
        if (!names) continue;
        for (const auto& name : *names) {
            if (name.starts_with(".") || name.ends_with(".md")) continue;
            SCOPED_TRACE(name);
            auto bytes = foundation::FileManager::readFile(dir + "/" + name);
            ASSERT_TRUE(bytes);
            harness.run(bytes->data(), bytes->size());
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 6u);
}

} // namespace

namespace standin::test {
namespace {

// The fuzz target's way in reaches the routes as a connection's bytes would.
TEST(StandinFuzzReplay, RawRequestsReachTheRoutes) {
    TempDir dir;
    Settings settings = testSettings(dir.path);
    settings.passwordHashIterations = 1000;
    RunningStandin s(settings);
    ASSERT_TRUE(s.start());
    const std::string body = R"({"account":"13800000001","password":"0123456789abcdef0123456789abcdef"})";
    const std::string answer = s.service.securityListener().answerRaw(
        "POST /v2/login HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find(R"({"state":9})"), std::string::npos) << answer;
}

} // namespace
} // namespace standin::test
