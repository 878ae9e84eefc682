// Request bodies sent slowly hold no worker that others need: a body is read while its
// request waits, it must keep a least rate after its first seconds and ends at its whole time,
// and one address sends only so many at once. A phone's slow upload still goes through.
//
// Every wait is a bound far above what a loaded machine needs, and returns as soon as what it
// waits for has happened; the slow senders pace themselves on waits for the server's answer.

#include "StandinLoopbackPeers.h"
#include "StandinTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace standin::test {
namespace {

using foundation::Value;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous bound for what others are served with, and for a refusal to arrive.
constexpr int kMinuteSeconds = 60;
constexpr auto kBound = seconds(30);

// A body's time beyond any wait of a test: whatever closes a slow body there is a cap, and a
// request served beside slow bodies is not served because they were dropped.
Settings outOfReach(const std::string& dir) {
    Settings s = testSettings(dir);
    s.httpBodySeconds = 300;
    return s;
}

const std::string kJpegStart("\xFF\xD8\xFF\xE0", 4);

std::unique_ptr<httplib::Client> patient(std::unique_ptr<httplib::Client> c) {
    c->set_connection_timeout(kMinuteSeconds);
    c->set_read_timeout(kMinuteSeconds);
    c->set_write_timeout(kMinuteSeconds);
    return c;
}

// The head of a request whose body of `length` bytes follows.
std::string headOf(const std::string& path, std::size_t length, const std::string& type = "application/json",
                   const std::string& more = {}) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n" + more + "\r\n";
}

// An upload's multipart body as the client sends it, with the file's bytes.
struct UploadBody {
    std::string head;
    std::string body;
};
UploadBody uploadOf(const std::string& ssid, const std::string& bytes) {
    const std::string boundary = "----slow-body-boundary";
    std::string body;
    auto part = [&](const std::string& name, const std::string& value, const std::string& file) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"" +
                (file.empty() ? "" : "; filename=\"" + file + "\"") + "\r\n" +
                (file.empty() ? "" : "Content-Type: multipart/form-data\r\n") + "\r\n" + value + "\r\n";
    };
    part("ssid", ssid, "");
    part("location", "chat", "");
    part("filename", bytes, "upload.jpg");
    body += "--" + boundary + "--\r\n";
    return {
        headOf("/upload", body.size(), "multipart/form-data; boundary=" + boundary,
               basic(ssid).begin()->first + ": " + basic(ssid).begin()->second + "\r\nConnection: close\r\n"),
        body};
}

std::string statusLine(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

// Sends the body in pieces, each after waiting `pause` for the server to close the connection
// (which ends the sending); whether the server closed it before the body was whole.
bool paced(PacedPeer& peer, const std::string& body, std::size_t piece, milliseconds pause) {
    for (std::size_t at = 0; at < body.size(); at += piece) {
        if (peer.closedWithin(pause) || !peer.send(body.substr(at, piece))) return true;
    }
    return false;
}

// Others log in, read their feed and download a picture, each answered within a minute (at
// once, when no worker is held), while forty connections to each listener, each from an
// address of its own, send their bodies at a few hundred bytes a second.
TEST(StandinSlowBodies, OthersAreServedWhileFortySlowBodiesArriveAtEachListener) {
    TempDir dir;
    RunningStandin s(outOfReach(dir.path));
    ASSERT_TRUE(s.start());
    const auto teacher = s.login("13800000001", "teach001");
    auto upload = s.files();
    const std::string picture = kJpegStart + std::string(20000, 'p');
    const std::string key =
        toAnswer(upload->Post("/upload", basic(teacher.ssid), uploadForm(teacher.ssid, "chat", picture)))
            .body["key"]
            .stringValue();
    ASSERT_FALSE(key.empty());

    // Before any credential is asked: bodies of a JSON request and of an upload, far within
    // their listeners' bounds.
    struct Target {
        int port;
        bool tls;
        std::string head;
    };
    const Target targets[] = {
        {s.service.ports().security, true, headOf("/v2/login", 12000)},
        {s.service.ports().http, false, headOf("/v2/blog/lookBlog", 12000)},
        {s.service.ports().file, false, headOf("/upload", 60000, "multipart/form-data; boundary=x")},
    };
    constexpr int kPerListener = 40;
    std::vector<std::unique_ptr<PacedPeer>> slow;
    for (const Target& t : targets)
        for (int i = 0; i < kPerListener; ++i) {
            auto peer = std::make_unique<PacedPeer>("127.0.1." + std::to_string(i + 1), t.port, t.tls);
            ASSERT_TRUE(peer->open());
            ASSERT_TRUE(peer->send(t.head + std::string(100, '{')));
            slow.push_back(std::move(peer));
        }
    // They go on sending, a hundred bytes a second each, until the others have been served.
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread trickle([&] {
        std::unique_lock lock(mutex);
        for (int second = 0; second < 3 * kMinuteSeconds && !done; ++second) {
            if (wake.wait_for(lock, seconds(1), [&] { return done; })) break;
            for (auto& peer : slow)
                peer->send(std::string(100, ' '));
        }
    });

    auto security = patient(
        std::make_unique<httplib::Client>("https://127.0.0.1:" + std::to_string(s.service.ports().security)));
    security->set_ca_cert_path(s.service.certificates().caCert);
    const Answer login =
        postJson(*security, "/v2/login",
                 Value::object({{"account", "13900000001"}, {"password", crypto::md5Hex("parent01")}}));
    auto http = patient(
        std::make_unique<httplib::Client>("http://127.0.0.1:" + std::to_string(s.service.ports().http)));
    const Answer feed = postJson(
        *http, "/v2/blog/lookBlog",
        Value::object(
            {{"ssid", teacher.ssid},
             {"data",
              Value::object({{"uid", ""}, {"userType", "2"}, {"beforeId", "-1"}, {"afterId", "-1"}})}}));
    auto files = patient(
        std::make_unique<httplib::Client>("http://127.0.0.1:" + std::to_string(s.service.ports().file)));
    const auto download = files->Get("/" + key, basic(teacher.ssid));
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_all();
    trickle.join();

    EXPECT_EQ(login.body["state"], Value(0)) << "log-in: " << httplib::to_string(login.error);
    EXPECT_FALSE(login.body["info"]["ssid"].stringValue().empty());
    EXPECT_EQ(feed.body["err"], Value(0)) << "feed: " << httplib::to_string(feed.error);
    EXPECT_FALSE(feed.body["data"]["list"].items().empty());
    ASSERT_TRUE(download) << "download: " << httplib::to_string(download.error());
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, picture);
    // They were served beside the slow bodies, not once those were dropped.
    std::size_t open = 0;
    for (auto& peer : slow)
        open += peer->closedWithin(milliseconds(1)) ? 0 : 1;
    EXPECT_EQ(open, slow.size());
}

// One address sends at most its share of bodies at once: past it the one it has been sending
// longest is closed (503), whatever the deadlines; another address has a share of its own, and
// others are served.
TEST(StandinSlowBodies, OneAddressSendsOnlyItsShareOfBodiesAtOnce) {
    TempDir dir;
    RunningStandin s(outOfReach(dir.path));
    ASSERT_TRUE(s.start());
    const std::size_t share = s.service.settings().httpBodiesPerAddress;
    const int port = s.service.ports().http;
    std::vector<std::unique_ptr<PacedPeer>> crowd;
    for (int i = 0; i < 40; ++i) {
        auto peer = std::make_unique<PacedPeer>("127.0.0.2", port, false);
        ASSERT_TRUE(peer->open());
        ASSERT_TRUE(peer->send(headOf("/v2/app/putToken", 12000) + "{"));
        crowd.push_back(std::move(peer));
    }
    std::vector<std::unique_ptr<PacedPeer>> neighbours;
    for (std::size_t i = 0; i < share; ++i) {
        auto peer = std::make_unique<PacedPeer>("127.0.0.3", port, false);
        ASSERT_TRUE(peer->open());
        ASSERT_TRUE(peer->send(headOf("/v2/app/putToken", 12000) + "{"));
        neighbours.push_back(std::move(peer));
    }
    for (std::size_t i = 0; i + share < crowd.size(); ++i) {
        EXPECT_TRUE(crowd[i]->closedWithin(kBound)) << "body " << i;
        EXPECT_EQ(statusLine(crowd[i]->answer), "HTTP/1.1 503 Service Unavailable") << "body " << i;
    }
    for (std::size_t i = crowd.size() - share; i < crowd.size(); ++i)
        EXPECT_FALSE(crowd[i]->closedWithin(milliseconds(1))) << "body " << i;
    for (auto& peer : neighbours)
        EXPECT_FALSE(peer->closedWithin(milliseconds(1)));
    auto http = patient(std::make_unique<httplib::Client>("http://127.0.0.1:" + std::to_string(port)));
    EXPECT_EQ(postJson(*http, "/v2/getResources", std::string("{}")).status, 200);
}

// Past its first second a body must come at the least rate since its head (a phone's slow
// upload does), and it never takes longer than its whole time.
TEST(StandinSlowBodies, ABodyKeepsALeastRateWithinItsWholeTime) {
    TempDir dir;
    Settings settings = testSettings(dir.path);
    settings.httpBodySeconds = 1;
    settings.httpBodyLeastBytesPerSecond = 4096;
    RunningStandin s(settings);
    ASSERT_TRUE(s.start());
    const auto teacher = s.login("13800000001", "teach001");
    const std::string picture = kJpegStart + std::string(40000, 'q');
    const UploadBody upload = uploadOf(teacher.ssid, picture);
    const int port = s.service.ports().file;

    // About 8 KiB a second, in pieces as a slow link delivers them: kept and stored.
    PacedPeer phone("127.0.0.1", port, false, kBound);
    ASSERT_TRUE(phone.send(upload.head));
    ASSERT_FALSE(paced(phone, upload.body, 2048, milliseconds(250)));
    ASSERT_TRUE(phone.closedWithin(kBound) || !phone.answer.empty());
    EXPECT_EQ(statusLine(phone.answer), "HTTP/1.1 200 OK");
    EXPECT_NE(phone.answer.find("\"state\":0"), std::string::npos) << phone.answer;

    // About 1 KiB a second: closed once it falls behind, long before it is whole.
    PacedPeer slow("127.0.0.1", port, false, kBound);
    ASSERT_TRUE(slow.send(upload.head));
    EXPECT_TRUE(paced(slow, upload.body, 256, milliseconds(250)));
    EXPECT_EQ(statusLine(slow.answer), "HTTP/1.1 408 Request Timeout");

    // A JSON body asking for "100 Continue" gets it before it sends, and its answer after.
    PacedPeer careful("127.0.0.1", s.service.ports().http, false, kBound);
    const std::string body = R"({"version":1})";
    ASSERT_TRUE(careful.send(headOf("/v2/getResources", body.size(), "application/json",
                                    "Expect: 100-continue\r\nConnection: close\r\n")));
    EXPECT_FALSE(careful.closedWithin(milliseconds(500)));
    EXPECT_EQ(careful.answer, "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(careful.send(body));
    EXPECT_TRUE(careful.closedWithin(kBound));
    EXPECT_NE(careful.answer.find("HTTP/1.1 200 OK"), std::string::npos) << careful.answer;
}

TEST(StandinSlowBodies, NoBodyTakesLongerThanItsWholeTime) {
    TempDir dir;
    Settings settings = testSettings(dir.path);
    settings.httpBodySeconds = 1;
    settings.httpBodyLeastBytesPerSecond = 1;
    settings.httpBodyMostSeconds = 2;
    RunningStandin s(settings);
    ASSERT_TRUE(s.start());
    const auto teacher = s.login("13800000001", "teach001");
    const UploadBody upload = uploadOf(teacher.ssid, kJpegStart + std::string(40000, 'r'));
    // About 8 KiB a second, far above the least rate, but five seconds in all.
    PacedPeer peer("127.0.0.1", s.service.ports().file, false, kBound);
    ASSERT_TRUE(peer.send(upload.head));
    EXPECT_TRUE(paced(peer, upload.body, 2048, milliseconds(250)));
    EXPECT_EQ(statusLine(peer.answer), "HTTP/1.1 408 Request Timeout");
}

// The client's largest upload over loopback, at the default bounds.
TEST(StandinSlowBodies, TheLargestUploadGoesThrough) {
    TempDir dir;
    Settings settings = testSettings(dir.path);
    settings.maxUploadBytes = Settings().maxUploadBytes;
    RunningStandin s(settings);
    ASSERT_TRUE(s.start());
    const auto teacher = s.login("13800000001", "teach001");
    std::string picture = kJpegStart;
    while (picture.size() < settings.maxUploadBytes - 4096)
        picture += static_cast<char>(picture.size() * 7919 % 251);
    auto files = patient(s.files());
    const Answer stored =
        toAnswer(files->Post("/upload", basic(teacher.ssid), uploadForm(teacher.ssid, "chat", picture)));
    ASSERT_EQ(stored.body["state"], Value(0)) << stored.raw;
    const auto back = files->Get("/" + stored.body["key"].stringValue(), basic(teacher.ssid));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, picture);
}

} // namespace
} // namespace standin::test
