/*
 * Tests HttpClient against TestHttpServer, a real httplib server on loopback whose handlers are
 * registered per path before start(). The fixture's wait() starts a request and turns the RunLoop
 * until its completion fires, so every answer here is observed on the loop. HttpResponse::failure
 * sorts results into None, Parse, Status, Transport, Request and File, and the tests check that
 * these kinds stay apart while body, status and error stay readable. A Gate lets a handler block
 * until the test opens it, which sets up slow answers, timeouts, cancellation and the destruction
 * of a client in mid-transfer.
 */
#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "tests/support/io_wait.h"
#include "tests/support/test_http_server.h"

#include <algorithm>
#include <asio/ip/tcp.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace net {
namespace {

namespace fs = std::filesystem;
using foundation::Value;
using test::Gate;
using test::TestHttpServer;

// Reads the whole file as binary. A missing file gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A loopback port with nothing listening on it.
int closedPort() {
    // Binds to port 0 to get a free port, then returns it after the acceptor is destroyed, so
    // nothing is left listening on it.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

struct TempDir {
    TempDir() {
        // The process id plus a counter shared by all instances keeps the directory name unique
        // across runs and within a test.
        path = fs::temp_directory_path() /
               ("net-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::create_directories(path);
    }
    // Removes the directory and everything in it.
    ~TempDir() { fs::remove_all(path); }
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path))
            out.push_back(e.path().filename().string());
        // Sorted, so comparisons do not depend on the order the directory lists entries in.
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path path;
    static inline int count = 0;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Runs the loop until the completion has come (or 5 s passed) and returns what came.
    std::optional<HttpResponse> wait(const std::function<HttpTask(HttpClient::Completion)>& start) {
        std::optional<HttpResponse> got;
        start([&](const HttpResponse& r) { got = r; });
        // The runUntil result is ignored. On a timeout got stays empty, and each test's
        // ASSERT_TRUE(answer) catches that.
        loop.runUntil([&] { return got.has_value(); }, test_support::kIoWait);
        return got;
    }

    core::RunLoop loop;
    Gate gate; // outlives the server's handlers, which may wait on it
    TestHttpServer http;
    // Declared last, so the client is destroyed before the server and the gate.
    HttpClient client{loop};
};

TEST_F(HttpClientTest, JsonPostSendsThePrettyBodyAndParsesTheAnswer) {
    std::string body;
    httplib::Headers headers;
    http.server().Post("/v2/login", [&](const httplib::Request& req, httplib::Response& res) {
        body = req.body;
        headers = req.headers;
        res.set_content(R"({"state":0,"info":{"ssid":"s-1","uid":7}})", "application/json");
    });
    http.start();

    const auto answer = wait([&](auto done) {
        return client.postJson(http.url("/v2/login"),
                               Value::object({{"account", "13800000000"}, {"password", "a/b"}, {"n", 3}}),
                               done);
    });
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->ok()) << answer->error;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->json["info"]["ssid"].stringValue(), "s-1");
    EXPECT_EQ(answer->json["info"]["uid"].intValue(), 7);
    // The posted body uses a two-space indent and " : " separators, keeps keys in insertion order,
    // and escapes "/" as "\/".
    EXPECT_EQ(body, "{\n  \"account\" : \"13800000000\",\n  \"password\" : \"a\\/b\",\n  \"n\" : 3\n}");
    auto header = [&](const char* name) {
        auto it = headers.find(name);
        return it == headers.end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(header("Content-Type"), "application/json");
    EXPECT_EQ(header("Accept"), "application/json");
    // The client sends no Expect header with its body.
    EXPECT_EQ(headers.count("Expect"), 0u);
}

// A null Value posts an empty body but still labels it application/json.
TEST_F(HttpClientTest, JsonPostOfNothingSendsNoBody) {
    std::string body = "(not asked)";
    std::string type;
    http.server().Post("/v2/getResources", [&](const httplib::Request& req, httplib::Response& res) {
        body = req.body;
        type = req.get_header_value("Content-Type");
        res.set_content(R"({"err":0,"data":[]})", "application/json");
    });
    http.start();

    const auto answer =
        wait([&](auto done) { return client.postJson(http.url("/v2/getResources"), Value(), done); });
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(body, "");
    EXPECT_EQ(type, "application/json");
    EXPECT_EQ(answer->json["err"].intValue(), 0);
}

TEST_F(HttpClientTest, AnswersThatAreNotUsableKeepTheirKindApart) {
    struct Case {
        const char* path;
        int status;
        const char* body;
        HttpFailure failure;
    };
    // "42" is valid JSON at the top level, so it is None. Valid JSON with status 500 is still
    // Status, because a bad status wins over a body that parses.
    const Case cases[] = {
        {"/fragment", 200, "42", HttpFailure::None},
        {"/garbled", 200, "<html>oops</html>", HttpFailure::Parse},
        {"/broken", 500, R"({"err":99})", HttpFailure::Status},
        {"/missing", 404, "not here", HttpFailure::Status},
    };
    for (const auto& c : cases) {
        http.server().Post(c.path, [c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "text/plain");
        });
    }
    http.start();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto answer =
            wait([&](auto done) { return client.postJson(http.url(c.path), Value::object({}), done); });
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->failure, c.failure) << answer->error;
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->body, c.body); // the raw answer stays available in every case
    }
    // Sent again because the loop above only compared failure kinds. The top-level fragment parses
    // to the number 42.
    const auto fragment =
        wait([&](auto done) { return client.postJson(http.url("/fragment"), Value::object({}), done); });
    EXPECT_EQ(fragment->json, Value(42));
}

TEST_F(HttpClientTest, RequestsThatGetNoAnswerAreTransportFailures) {
    http.start();
    const auto refused = wait([&](auto done) {
        return client.get("http://127.0.0.1:" + std::to_string(closedPort()) + "/", done);
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure, HttpFailure::Transport);
    EXPECT_FALSE(refused->error.empty());
    // No answer means status 0, with the reason given in error.
    EXPECT_EQ(refused->status, 0);

    // Data has no JSON form: the request is never sent.
    const auto unwritable = wait([&](auto done) {
        return client.postJson(http.url("/"), Value::object({{"blob", foundation::Data{1, 2}}}), done);
    });
    ASSERT_TRUE(unwritable);
    EXPECT_EQ(unwritable->failure, HttpFailure::Request);

    // A non-HTTP scheme fails as Transport and yields no body.
    const auto badScheme = wait([&](auto done) { return client.get("file:///etc/passwd", done); });
    ASSERT_TRUE(badScheme);
    EXPECT_EQ(badScheme->failure, HttpFailure::Transport);
    EXPECT_TRUE(badScheme->body.empty());
}

TEST_F(HttpClientTest, TimesOutASlowAnswer) {
    http.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
    });
    http.start();

    HttpOptions options;
    // 200 ms against a handler that blocks on the gate, so only the timeout can end the request.
    options.timeout = std::chrono::milliseconds(200);
    const auto answer = wait([&](auto done) { return client.get(http.url("/slow"), done, options); });
    // Opened after wait() returns, which lets the server's handler thread finish.
    gate.open();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->failure, HttpFailure::Transport);
    EXPECT_NE(answer->error.find("timed out"), std::string::npos) << answer->error;
}

TEST_F(HttpClientTest, UploadsMultipartFieldsAndAFileWithBasicAuthorization) {
    std::vector<std::pair<std::string, httplib::MultipartFormData>> parts;
    std::string authorization;
    http.server().Post("/upload", [&](const httplib::Request& req, httplib::Response& res) {
        parts.assign(req.files.begin(), req.files.end());
        authorization = req.get_header_value("Authorization");
        res.set_content(R"({"state":0,"key":"k-1"})", "application/json");
    });
    http.start();

    TempDir dir;
    std::ofstream(dir.path / "voice.amr", std::ios::binary) << std::string("#!AMR\n\x00\x01", 8);

    struct Case {
        const char* name;
        MultipartFile file;
        std::string content;
    };
    const Case cases[] = {
        {"bytes",
         {"filename", "photo.jpg", "image/jpeg", {0xFF, 0xD8, 0x00, 0x7F}, ""},
         std::string("\xFF\xD8\x00\x7F", 4)},
        {"path",
         {"filename", "1.amr", "audio/amr", {}, (dir.path / "voice.amr").string()},
         std::string("#!AMR\n\x00\x01", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MultipartForm form;
        form.fields = {{"ssid", "s-1"}, {"location", "chat"}};
        form.file = c.file;
        HttpOptions options;
        // basicAuthorization returns the header as a name and value pair, which is added to the
        // request's headers.
        options.headers = {basicAuthorization("ssid", "s-1")};
        const auto answer =
            wait([&](auto done) { return client.upload(http.url("/upload"), form, done, options); });
        ASSERT_TRUE(answer);
        ASSERT_TRUE(answer->ok()) << answer->error;
        EXPECT_EQ(answer->json["key"].stringValue(), "k-1");
        // The user and password joined by a colon and Base64-encoded, the same rule checked in the
        // last test.
        EXPECT_EQ(authorization, "Basic c3NpZDpzLTE=");

        // parts is reassigned by each request, so this map sees only the current case: two fields
        // and one file.
        std::map<std::string, httplib::MultipartFormData> byName(parts.begin(), parts.end());
        // The two fields plus the file part.
        ASSERT_EQ(byName.size(), 3u);
        EXPECT_EQ(byName["ssid"].content, "s-1");
        EXPECT_EQ(byName["location"].content, "chat");
        EXPECT_EQ(byName["filename"].filename, c.file.fileName);
        EXPECT_EQ(byName["filename"].content_type, c.file.contentType);
        EXPECT_EQ(byName["filename"].content, c.content);
    }

    // Several file parts, in order, also under one name.
    MultipartForm several;
    several.file = MultipartFile{"photos", "a.jpg", "image/jpeg", {0x01}, ""};
    several.moreFiles = {MultipartFile{"photos", "b.png", "image/png", {0x02}, ""},
                         MultipartFile{"voice", "c.amr", "audio/amr", {}, (dir.path / "voice.amr").string()}};
    const auto sent = wait([&](auto done) { return client.upload(http.url("/upload"), several, done); });
    ASSERT_TRUE(sent && sent->ok());
    std::vector<std::string> received;
    for (const auto& [name, part] : parts)
        received.push_back(name + " " + part.filename + " " + part.content_type + " " +
                           std::to_string(part.content.size()));
    // The file given by path is sent with all 8 bytes written to voice.amr, including the NUL.
    EXPECT_EQ(received, (std::vector<std::string>{"photos a.jpg image/jpeg 1", "photos b.png image/png 1",
                                                  "voice c.amr audio/amr 8"}));

    MultipartForm missing;
    // A path that does not exist fails as Request, the same kind as a JSON body that cannot be
    // written.
    missing.file = MultipartFile{"filename", "x.amr", "audio/amr", {}, (dir.path / "nope.amr").string()};
    const auto unreadable =
        wait([&](auto done) { return client.upload(http.url("/upload"), missing, done); });
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->failure, HttpFailure::Request);
}

TEST_F(HttpClientTest, DownloadsWholeFilesOnlyAndReportsTheFinalAddress) {
    const std::string payload = std::string("PK\x03\x04\0", 5) + " archive bytes";
    http.server().Get("/old", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(http.url("/files/guide.zip"));
    });
    http.server().Get("/files/guide.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(payload, "application/zip");
    });
    http.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such file", "text/plain");
    });
    http.start();
    TempDir dir;

    const auto target = (dir.path / "3_1.zip").string();
    const auto answer = wait([&](auto done) { return client.download(http.url("/old"), target, done); });
    ASSERT_TRUE(answer);
    ASSERT_TRUE(answer->ok()) << answer->error;
    // The redirect is followed, and finalUrl reports the address that answered, not the one asked
    // for.
    EXPECT_EQ(answer->finalUrl, http.url("/files/guide.zip"));
    EXPECT_EQ(answer->filePath, target);
    EXPECT_EQ(readFile(target), payload);

    // A failed download leaves neither the target nor a partial file.
    const auto failed = wait(
        [&](auto done) { return client.download(http.url("/gone"), (dir.path / "x.zip").string(), done); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->failure, HttpFailure::Status);
    const auto noDir = wait([&](auto done) {
        return client.download(http.url("/files/guide.zip"), (dir.path / "no" / "y.zip").string(), done);
    });
    ASSERT_TRUE(noDir);
    // A target in a missing directory fails as File.
    EXPECT_EQ(noDir->failure, HttpFailure::File);
    // Only the good download remains: neither the 404 nor the missing directory left a file
    // behind.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"3_1.zip"});
}

TEST_F(HttpClientTest, CallerHeadersReplaceTheOperationsOwn) {
    std::string accept;
    http.server().Post("/h", [&](const httplib::Request& req, httplib::Response& res) {
        accept = req.get_header_value("Accept");
        EXPECT_EQ(req.get_header_value_count("Accept"), 1u);
        res.set_content("{}", "application/json");
    });
    http.start();
    HttpOptions options;
    // A lower-case "accept" replaces the client's own Accept header, and the server sees exactly
    // one value.
    options.headers = {{"accept", "text/plain"}};
    const auto answer =
        wait([&](auto done) { return client.postJson(http.url("/h"), Value::object({}), done, options); });
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(accept, "text/plain");
}

TEST_F(HttpClientTest, CancelledOrOrphanedTransfersNeverCallBack) {
    http.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
    });
    http.server().Get("/fast", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    http.start();

    int cancelledCalls = 0;
    HttpTask slow = client.get(http.url("/slow"), [&](const HttpResponse&) { ++cancelledCalls; });
    // Waits until the handler is blocked, so the request is known to have reached the server
    // before it is cancelled.
    ASSERT_TRUE(loop.runUntil([&] { return gate.entered(); }, test_support::kIoWait));
    EXPECT_TRUE(slow.active());
    slow.cancel();
    EXPECT_FALSE(slow.active());

    // The target of this one is gone before its answer arrives.
    int orphanCalls = 0;
    auto target = std::make_shared<int>(0);
    // weakCompletion runs only while target is alive. target is reset at once, before any answer
    // can come.
    HttpTask orphan = client.get(http.url("/fast"),
                                 weakCompletion(target, [&](int&, const HttpResponse&) { ++orphanCalls; }));
    target.reset();

    gate.open();
    // Later answers show that the loop has run past both.
    const auto fast = wait([&](auto done) { return client.get(http.url("/fast"), done); });
    ASSERT_TRUE(fast && fast->ok());
    // The orphaned task stops being active once its answer arrives, even though its completion is
    // not called.
    ASSERT_TRUE(loop.runUntil([&] { return !orphan.active(); }, test_support::kIoWait));
    loop.runUntilIdle();
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(orphanCalls, 0);
    // Neither the cancelled nor the orphaned transfer is still counted.
    EXPECT_EQ(client.activeTransfers(), 0u);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsWhatIsRunning) {
    http.server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
    });
    http.start();

    int calls = 0;
    auto owned = std::make_unique<HttpClient>(loop);
    owned->get(http.url("/slow"), [&](const HttpResponse&) { ++calls; });
    ASSERT_TRUE(loop.runUntil([&] { return gate.entered(); }, test_support::kIoWait));
    // The client is destroyed while its only request is blocked in the server. Once the gate
    // opens, the late answer reaches no completion.
    owned.reset();
    gate.open();
    loop.runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, ACompletionMayDestroyTheClient) {
    http.server().Get("/fast", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    http.start();
    auto owned = std::make_unique<HttpClient>(loop);
    bool called = false;
    owned->get(http.url("/fast"), [&](const HttpResponse&) {
        called = true;
        // Destroys the client from inside its own completion. The test checks only that the call
        // happened and the pointer is now empty.
        owned.reset();
    });
    EXPECT_TRUE(loop.runUntil([&] { return called; }, test_support::kIoWait));
    EXPECT_FALSE(owned);
}

TEST(HttpRequestTest, BasicAuthorizationEncodesUserColonPassword) {
    // An empty password still keeps the colon, and "(null)" is encoded as ordinary text.
    EXPECT_EQ(basicAuthorization("ssid", "").second, "Basic c3NpZDo=");
    EXPECT_EQ(basicAuthorization("ssid", "(null)").second, "Basic c3NpZDoobnVsbCk=");
    EXPECT_EQ(basicAuthorization("ssid", "s-1").first, "Authorization");
}

} // namespace
} // namespace net
