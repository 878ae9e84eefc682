/*
 * Tests FakeHttpTransport, a scripted HttpTransport in which a responder function maps each
 * recorded Request to an HttpResponse. Requests are recorded as soon as they are made, and their
 * answers come on a ManualClock RunLoop once the test calls runUntilIdle. Each test checks what
 * the fake recorded (paths, bodies, activeTransfers) and what the completions got. hold and
 * release park the answers for a path, and both cancelling a task and destroying the transport
 * keep completions from running.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/testing/FakeHttpTransport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace net;

namespace {

struct FakeHttp : ::testing::Test {
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    std::shared_ptr<FakeHttpTransport> http = std::make_shared<FakeHttpTransport>(loop);
    std::vector<std::string> answered;

    // Builds a completion that logs "name status", so tests can compare which answers came and in
    // what order.
    HttpTransport::Completion record(const std::string& name) {
        return [this, name](const HttpResponse& r) {
            answered.push_back(name + " " + std::to_string(r.status));
        };
    }
};

TEST_F(FakeHttp, RecordsAtOnceAndAnswersAtTheNextTurnOfTheLoop) {
    http->setResponder([](const FakeHttpTransport::Request& r) {
        return FakeHttpTransport::json(foundation::Value::object({{"path", r.path()}}));
    });
    std::optional<HttpResponse> answer;
    http->postJson("https://api.test:8090/v2/login?x=1", foundation::Value::object({{"account", "a"}}),
                   [&](const HttpResponse& r) { answer = r; });
    // Only the path is recorded: scheme, host, port and query are stripped from the URL.
    ASSERT_EQ(http->paths(), std::vector<std::string>{"/v2/login"});
    EXPECT_EQ(http->bodies("/v2/login"),
              std::vector<foundation::Value>{foundation::Value::object({{"account", "a"}})});
    EXPECT_FALSE(answer) << "not within the call";
    EXPECT_EQ(http->activeTransfers(), 1u);

    // One idle run of the loop delivers the answer and ends the transfer.
    loop.runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok());
    EXPECT_EQ(answer->json["path"], foundation::Value("/v2/login"));
    EXPECT_EQ(http->activeTransfers(), 0u);

    // Without a responder every request fails in transport; a text that is no JSON fails to parse.
    http->setResponder({});
    http->get("http://api.test/x", [&](const HttpResponse& r) { answer = r; });
    loop.runUntilIdle();
    EXPECT_EQ(answer->failure, HttpFailure::Transport);
    // jsonText builds a response from raw text. Text that does not parse as JSON is marked Parse.
    EXPECT_EQ(FakeHttpTransport::jsonText("<html>").failure, HttpFailure::Parse);
}

TEST_F(FakeHttp, HeldAnswersWaitForReleaseAndCancelledOnesNeverCome) {
    http->setResponder([](const FakeHttpTransport::Request&) { return FakeHttpTransport::json({}); });
    // Holds answers for "/slow", including the cancelled request below. "/fast" is answered on the
    // next idle run.
    http->hold("/slow");
    http->postJson("http://api.test/slow", {}, record("slow"));
    http->postJson("http://api.test/fast", {}, record("fast"));
    auto cancelled = http->postJson("http://api.test/slow", {}, record("cancelled"));
    loop.runUntilIdle();
    EXPECT_EQ(answered, std::vector<std::string>{"fast 200"});
    EXPECT_TRUE(http->isHolding("/slow"));

    // Cancelled before release, so release delivers only the first "/slow" answer.
    cancelled.cancel();
    EXPECT_FALSE(cancelled.active());
    http->release();
    loop.runUntilIdle();
    EXPECT_EQ(answered, (std::vector<std::string>{"fast 200", "slow 200"}));

    // A transport that is gone answers nothing more.
    http->postJson("http://api.test/fast", {}, record("orphan"));
    // The transport is destroyed while the orphan request is still pending. answered stays at two,
    // so its completion never runs.
    http.reset();
    loop.runUntilIdle();
    EXPECT_EQ(answered.size(), 2u);
}

TEST_F(FakeHttp, DownloadsLeaveTheBodyInTheirFileOnlyWhenTheAnswerIsGood) {
    foundation::TemporaryDirectory dir;
    http->setResponder([](const FakeHttpTransport::Request& r) {
        HttpResponse response;
        // Marks "/missing.zip" as a Status failure with 404. Every other path gets 200 and a body.
        if (r.path() == "/missing.zip") {
            response.failure = HttpFailure::Status;
            response.status = 404;
            return response;
        }
        response.status = 200;
        response.body = "archive bytes";
        return response;
    });
    std::vector<HttpResponse> answers;
    for (const char* name : {"a.zip", "missing.zip"})
        http->download(std::string("http://files.test/") + name, dir.file(name),
                       [&](const HttpResponse& r) { answers.push_back(r); });
    loop.runUntilIdle();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].ok());
    // A good download reports the target path and leaves the body in that file. The 404 leaves no
    // file at all.
    EXPECT_EQ(answers[0].filePath, dir.file("a.zip"));
    EXPECT_EQ(foundation::FileManager::readTextFile(dir.file("a.zip")).valueOr(""), "archive bytes");
    EXPECT_FALSE(answers[1].ok());
    EXPECT_FALSE(foundation::FileManager::exists(dir.file("missing.zip")));
}

} // namespace
