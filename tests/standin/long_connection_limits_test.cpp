// What the long connection refuses, drops and caps, and that answers leave only after the
// batch of frames they belong to has been committed.

#include "long_connection_fixture.h"
#include "tests/support/io_wait.h"

#include <sys/socket.h>

namespace lc_test {
namespace {

// Bytes the server has already written towards the client, without taking them.
std::size_t waitingBytes(int fd) {
    char buf[65536];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

class LongConnectionLimits : public LongConnectionTest {
protected:
    void advance(core::Duration d) {
        auto* clock = dynamic_cast<core::ManualClock*>(&loop.clock());
        ASSERT_NE(clock, nullptr);
        clock->advance(d);
        loop.runUntilIdle();
    }
};

// Each case: a client that misbehaves in time, how long the server waits, and whether it
// is dropped. A well-behaved, authenticated client next to it is never touched.
TEST_F(LongConnectionLimits, SilentAndUnauthenticatedConnectionsAreDroppedInTime) {
    struct Case {
        const char* name;
        bool authenticates;
        bool heartbeats; // a heartbeat every 10 s
        core::Duration after;
        bool dropped;
    };
    const Case cases[] = {
        {"silent, before the deadline", false, false, core::seconds(9), false},
        {"silent, at the deadline", false, false, core::seconds(10), true},
        {"heartbeats but never authenticates", false, true, core::seconds(10), true},
        {"authenticated, two heartbeats missed", true, false, core::seconds(29), false},
        {"authenticated, three heartbeats missed", true, false, core::seconds(30), true},
        {"authenticated and beating", true, true, core::seconds(60), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto good = logIn(kCid);
        auto peer = connect();
        if (c.authenticates) peer->logIn(kAnn.ssid);
        loop.runUntilIdle();
        for (core::Duration passed{}; passed < c.after;) {
            const core::Duration step = std::min<core::Duration>(core::seconds(5), c.after - passed);
            advance(step);
            passed += step;
            if (c.heartbeats) peer->sendRaw(std::string(1, '\0'));
            good->sendRaw(std::string(1, '\0'));
            loop.runUntil([] { return false; }, std::chrono::milliseconds(20));
        }
        loop.runUntil([&] { return peer->closed() == c.dropped; }, test_support::kIoWait);
        EXPECT_EQ(peer->closed(), c.dropped);
        good->send(Client::request(201, kCid, Value::object({{"destType", 0}})));
        EXPECT_EQ(good->next()["err"].intValue(), -1) << "the others are served";
        EXPECT_FALSE(good->closed());
    }
}

TEST_F(LongConnectionLimits, TheConnectionCapMakesRoomFromTheUnauthenticated) {
    standin::LongConnectionOptions small;
    small.maxConnections = 3;
    startServer(small);
    auto ann = logIn(kAnn);
    auto bob = logIn(kBob);
    auto silent = connect();
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    // Past the cap the oldest silent connection goes; the authenticated stay.
    auto newcomer = connect();
    loop.runUntil([&] { return silent->closed(); }, test_support::kIoWait);
    EXPECT_TRUE(silent->closed());
    newcomer->logIn(kCid.ssid);
    EXPECT_FALSE(ann->closed());
    EXPECT_FALSE(bob->closed());
    // When every connection is authenticated, a newcomer is refused.
    auto refused = connect();
    loop.runUntil([&] { return refused->closed(); }, test_support::kIoWait);
    EXPECT_TRUE(refused->closed());
    ann->send(Client::request(201, kAnn, Value::object({{"destType", 0}})));
    EXPECT_EQ(ann->next()["err"].intValue(), -1);
}

TEST_F(LongConnectionLimits, APeerThatDoesNotReadIsNotReadEitherAndNeverPastItsCap) {
    standin::LongConnectionOptions small;
    small.readPauseBytes = 16 * 1024;
    small.maxQueuedBytesPerConnection = 64 * 1024;
    startServer(small);
    // A raw socket that sends requests as fast as the server takes them and never reads.
    asio::ip::tcp::socket greedy(loop.io());
    greedy.connect({asio::ip::make_address("127.0.0.1"), server->port()});
    greedy.non_blocking(true);
    const std::string request = Client::frame(Client::authentication("nobody")); // answered err 30
    std::string burst;
    while (burst.size() < 1024 * 1024)
        burst += request;
    std::size_t sent = 0;
    for (int round = 0; round < 200 && sent < 64 * 1024 * 1024; ++round) {
        std::error_code ec;
        sent += greedy.write_some(asio::buffer(burst), ec);
        loop.runUntil([] { return false; }, std::chrono::milliseconds(5));
        if (ec && ec != asio::error::would_block) break;
    }
    // The server stopped reading it long before 64 MiB: its requests wait in the kernel.
    EXPECT_LT(sent, 48u * 1024 * 1024);
    auto ann = logIn(kAnn);
    ann->send(Client::request(201, kAnn, Value::object({{"destType", 0}})));
    EXPECT_EQ(ann->next()["err"].intValue(), -1) << "the others are served";
}

// An answer leaves only after the batch of frames it belongs to has been committed; when
// the commit fails, no answer claims what was not kept.
TEST_F(LongConnectionLimits, AnswersLeaveOnlyAfterTheirBatchCommits) {
    auto ann = logIn(kAnn);
    auto bob = logIn(kBob);
    loop.runUntilIdle();
    // Bytes on their way to the clients when each batch began and when it was about to commit.
    std::vector<std::pair<std::size_t, std::size_t>> batches;
    directory->aroundBatch = [&](bool begins) {
        const std::size_t waiting = waitingBytes(ann->nativeHandle()) + waitingBytes(bob->nativeHandle());
        if (begins)
            batches.push_back({waiting, 0});
        else
            batches.back().second = waiting;
    };
    // Three chats in one write: one batch.
    std::string three;
    for (const char* hash : {"h1", "h2", "h3"})
        three += Client::frame(Client::request(200, kAnn, chat(kBob.id, 0, "hello", hash)));
    ann->sendRaw(three);
    for (int i = 0; i < 3; ++i) {
        const Value answer = ann->next();
        EXPECT_EQ(answer["err"].intValue(), -1);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bob->next()["code"].intValue(), 201);
    ASSERT_FALSE(batches.empty());
    for (auto [atBegin, atCommit] : batches)
        EXPECT_EQ(atCommit, atBegin) << "nothing was written before the commit";

    directory->failNextCommit = true;
    ann->send(Client::request(200, kAnn, chat(kBob.id, 0, "lost", "h4")));
    const Value failed = ann->next();
    EXPECT_EQ(failed["code"].intValue(), 200);
    EXPECT_EQ(failed["err"].intValue(), 99);
    EXPECT_FALSE(failed.contains("data"));
    loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FALSE(bob->hasPending()) << "recipients hear nothing of a batch that was not kept";
}

// The sender is the session's user, whatever the request says; numbers past the 64-bit range
// are refused rather than converted.
TEST_F(LongConnectionLimits, TheSenderComesFromTheSessionAndNumbersStayInRange) {
    auto ann = logIn(kAnn);
    auto bob = logIn(kBob);
    Value forged = chat(kBob.id, 0, "who am I", "hf");
    forged.set("uid", kCid.id);
    forged.set("xm", kCid.name);
    forged.set("senderId", kCid.id);
    Value request = Client::request(200, kAnn, forged);
    request.set("uid", kCid.id);
    ann->send(request);
    ASSERT_EQ(ann->next()["err"].intValue(), -1);
    const Value item = openPayload(bob->next()["data"], kBob)["list"][0];
    EXPECT_EQ(item["uid"].integerValue(), kAnn.id);
    EXPECT_EQ(item["xm"].text(), kAnn.name);

    struct Case {
        const char* name;
        Value destId;
        int err;
    };
    const Case cases[] = {
        {"2^63", Value(9223372036854775808.0), 90},
        {"1e19", Value(1e19), 90},
        {"-1e300", Value(-1e300), 90},
        {"a fraction", Value(2.5), 90},
        {"a whole real", Value(2.0), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value payload = chat(0, 0, "x", "h");
        payload.set("destId", c.destId);
        ann->send(Client::request(200, kAnn, payload));
        EXPECT_EQ(ann->next()["err"].intValue(), c.err);
    }
}

} // namespace
} // namespace lc_test
