// The chat tab's conversation list of 500 conversations holding 100,000 messages, built by
// selectLatest (the newest message per conversation by max(sendTime), newest first), beside
// its floor: one plain pass over the same rows in (with, sendTime) order, stepped through a
// prepared statement, which reads every message once and picks nothing. Both on the user's own schema and its
// index of Msg. The run ends with the ratio of the two.
#include "Suite.h"
#include "chat/ChatMainViewController.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace school;

namespace {

using foundation::Value;

constexpr int kConversations = 500;
constexpr int kMessages = 100000;

// A user's database with the messages spread over the conversations in a fixed shuffle of
// times, so that neither insertion order nor row id gives the newest away.
struct Fixture {
    Fixture() {
        AppEnvironment::Options options;
        options.dataRoot = dir.path();
        env = std::make_unique<AppEnvironment>(std::move(options));
        user = Util::getCurrentUserInfo();
        user->identity().uid = "7";
        UserDatabase(user).dataBase();
        UserDatabase(user).createDBTable();
        (void)user->db->run("BEGIN");
        std::uint32_t seed = 20161214;
        for (int m = 0; m < kMessages; ++m) {
            seed = seed * 1664525u + 1013904223u;
            const int with = 1000 + m % kConversations;
            const int minute = int(seed >> 12) % (60 * 24 * 30);
            const std::string sendTime = foundation::format("2016-11-%02d %02d:%02d:%02d", 1 + minute / 1440,
                                                            minute / 60 % 24, minute % 60, m % 60);
            (void)user->db->run(
                "INSERT INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,"
                "sendTime,hash,with) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                {m + 1, with, "", foundation::format("message %d", m), 0, 7, 0, "", "1", sendTime, "", with});
        }
        for (int c = 0; c < kConversations; ++c)
            (void)user->db->run("INSERT INTO UID (uid,destType) VALUES (?,?)", {1000 + c, 0});
        (void)user->db->run("COMMIT");
        // No person records are asked for: that first pass has run.
        user->i = 1;
    }

    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory dir;
    std::unique_ptr<AppEnvironment> env;
    std::shared_ptr<UserData> user;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SelectLatest500Of100000(benchmark::State& state) {
    auto& f = fixture();
    auto screen = std::make_shared<ChatMainViewController>();
    for (auto _ : state) {
        screen->selectLatest();
        benchmark::DoNotOptimize(screen->chatIDArray.data());
    }
    state.counters["rows"] = double(screen->chatIDArray.size());
    (void)f;
}

void BM_IndexedScan100000(benchmark::State& state) {
    auto& f = fixture();
    std::size_t rows = 0;
    // Prepared once and stepped through, each column read where it lies: the pass itself, not
    // the making of a row object per message.
    auto pass = f.user->db->prepare("SELECT Msg.content, Msg.sendTime, Msg.with, Msg.destType, Msg.msgType, "
                                    "Msg.destId, Msg.isSuccess FROM Msg INDEXED BY MsgByConversation "
                                    "WHERE Msg.with >= 0 ORDER BY Msg.with, Msg.sendTime");
    if (!pass) return state.SkipWithError("the pass did not prepare");
    for (auto _ : state) {
        pass->reset();
        rows = 0;
        std::size_t bytes = 0;
        while (pass->step()) {
            bytes += pass->text(0).size() + pass->text(1).size() + pass->text(6).size();
            benchmark::DoNotOptimize(pass->integer(2) + pass->integer(3) + pass->integer(4) +
                                     pass->integer(5));
            ++rows;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = double(rows);
}

} // namespace

int main(int argc, char** argv) {
    bench::Suite suite;
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    suite.add("BM_SelectLatest500Of100000", BM_SelectLatest500Of100000, ms);
    suite.add("BM_IndexedScan100000", BM_IndexedScan100000, ms);
    suite.compare("chat list / one raw pass", "BM_SelectLatest500Of100000", "BM_IndexedScan100000", 2.0);
    return suite.run(argc, argv);
}
