#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using core::Log;

namespace {
struct CapturedLog : ::testing::Test {
    std::vector<std::string> lines;
    Log::Sink previous;
    void SetUp() override {
        previous = Log::setSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    void TearDown() override {
        Log::setSink(previous);
        Log::clearSecrets();
    }
};
} // namespace

TEST_F(CapturedLog, RegisteredSecretsAreMaskedInEveryLine) {
    Log::addSecret("5f4dcc3b5aa765d61d8327deb882cf99");
    Log::addSecret("ssid-0123456789");
    Log::line("HTTPS Request >>> {\"password\" : \"5f4dcc3b5aa765d61d8327deb882cf99\", \"ssid\" : "
              "\"ssid-0123456789\"}");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "HTTPS Request >>> {\"password\" : \"******\", \"ssid\" : \"******\"}");
}

TEST_F(CapturedLog, LongerSecretIsMaskedWholeWhenItContainsAShorterOne) {
    Log::addSecret("abcd");
    Log::addSecret("xxabcdyy");
    EXPECT_EQ(Log::mask("[xxabcdyy] [abcd]"), "[******] [******]");
}

TEST_F(CapturedLog, ShortTextsAreNotTreatedAsSecretsAndRemovedSecretsShowAgain) {
    Log::addSecret("12");
    Log::addSecret("token-1");
    Log::removeSecret("token-1");
    Log::line("code 12 token-1");
    EXPECT_EQ(lines.at(0), "code 12 token-1");
}

TEST_F(CapturedLog, AScopeHasItsOwnSinkAndForgetsItsSecretsAtItsEnd) {
    Log::addSecret("kept-secret");
    std::vector<std::string> inside;
    {
        Log::Scope scope([&](std::string_view l) { inside.emplace_back(l); });
        Log::addSecret("scoped-secret");
        Log::line("kept-secret scoped-secret");
    }
    Log::line("kept-secret scoped-secret");
    {
        Log::Scope keepsTheSink({});
        Log::line("through the sink of before");
    }
    EXPECT_EQ(inside, std::vector<std::string>{"****** ******"});
    EXPECT_EQ(lines, (std::vector<std::string>{"****** scoped-secret", "through the sink of before"}))
        << "the sink and secrets of before";
}

TEST_F(CapturedLog, FailedLogsTheErrorOfAFailedStatusOnly) {
    EXPECT_FALSE(Log::failed(core::Status::success()));
    EXPECT_TRUE(Log::failed(core::makeError("cannot write AccountUidInfo.plist")));
    EXPECT_EQ(lines, std::vector<std::string>{"cannot write AccountUidInfo.plist"});
}

TEST_F(CapturedLog, ADiscardingSinkTakesNoLineUntilItsScopeEnds) {
    EXPECT_TRUE(Log::enabled());
    {
        Log::Scope quiet(Log::discard());
        EXPECT_FALSE(Log::enabled());
        Log::line("dropped");
        {
            Log::Scope capture([this](std::string_view l) { lines.emplace_back(l); });
            EXPECT_TRUE(Log::enabled()) << "a sink inside takes lines again";
            Log::line("inside");
        }
        EXPECT_FALSE(Log::enabled());
    }
    EXPECT_TRUE(Log::enabled());
    Log::line("after");
    EXPECT_EQ(lines, (std::vector<std::string>{"inside", "after"}));
}
