// The chat tab's conversation list of 500 conversations holding 1,000, 10,000 and 100,000
// messages, built by selectLatest (the newest message per conversation by max(sendTime), of
// one second the one stored last; newest first), beside its floor: the same rows read bare,
// one index seek per conversation. The floor walks the UID rows and, for each, steps one
// prepared statement that reads the conversation's newest message through the index of Msg
// by (with, sendTime) with SQLite's C interface, keeps its seven columns as texts and sorts
// the rows newest first. Both on the user's own schema and its index. The run ends with the
// ratio at each size and how each side grows with the messages.
#include "Suite.h"
#include "chat/ChatMainViewController.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TemporaryDirectory.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

constexpr int kConversations = 500;
constexpr int kSizes[] = {1000, 10000, 100000};

// A user's databases, one per size, with the messages spread over the conversations in a
// fixed shuffle of times, so that neither insertion order nor row id gives the newest away.
struct Fixture {
    Fixture() {
        AppEnvironment::Options options;
        options.dataRoot = dir.path();
        env = std::make_unique<AppEnvironment>(std::move(options));
        user = Util::getCurrentUserInfo();
        user->identity().uid = "7";
        for (const int messages : kSizes) {
            user->db.reset();
            user->identity().uid = std::to_string(messages);
            UserDatabase(user).dataBase();
            UserDatabase(user).createDBTable();
            fill(*user->db, messages);
            databases[messages] = user->db;
        }
        // No person records are asked for: that first pass has run.
        user->i = 1;
    }

    static void fill(foundation::Database& db, int messages) {
        (void)db.run("BEGIN");
        std::uint32_t seed = 20161214;
        for (int m = 0; m < messages; ++m) {
            seed = seed * 1664525u + 1013904223u;
            const int with = 1000 + m % kConversations;
            const int minute = int(seed >> 12) % (60 * 24 * 30);
            const std::string sendTime = foundation::format("2016-11-%02d %02d:%02d:%02d", 1 + minute / 1440,
                                                            minute / 60 % 24, minute % 60, m % 60);
            (void)db.run(
                "INSERT INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,"
                "sendTime,hash,with) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                {m + 1, with, "", foundation::format("message %d", m), 0, 7, 0, "", "1", sendTime, "", with});
        }
        for (int c = 0; c < kConversations; ++c)
            (void)db.run("INSERT INTO UID (uid,destType) VALUES (?,?)", {1000 + c, 0});
        (void)db.run("COMMIT");
    }

    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory dir;
    std::unique_ptr<AppEnvironment> env;
    std::shared_ptr<UserData> user;
    std::map<int, std::shared_ptr<foundation::Database>> databases;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SelectLatest(benchmark::State& state) {
    auto& f = fixture();
    f.user->db = f.databases.at(static_cast<int>(state.range(0)));
    auto screen = std::make_shared<ChatMainViewController>();
    for (auto _ : state) {
        screen->selectLatest();
        benchmark::DoNotOptimize(screen->chatIDArray.data());
    }
    state.counters["rows"] = double(screen->chatIDArray.size());
}

// One conversation's row as the floor keeps it: the seven texts, and the row id for ties.
struct BareRow {
    std::array<std::string, 7> columns;
    sqlite3_int64 rowid = 0;
};

void BM_SeekPerConversation(benchmark::State& state) {
    auto& f = fixture();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(f.databases.at(static_cast<int>(state.range(0)))->path().c_str(), &db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("the database did not open");
    sqlite3_stmt* conversations = nullptr;
    sqlite3_stmt* newest = nullptr;
    sqlite3_prepare_v2(db, "SELECT uid FROM UID", -1, &conversations, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT content, sendTime, with, destType, msgType, destId, isSuccess, rowid FROM Msg "
                       "INDEXED BY MsgByConversation WHERE with=? ORDER BY sendTime DESC, rowid DESC LIMIT 1",
                       -1, &newest, nullptr);
    if (!conversations || !newest) state.SkipWithError("the statements did not prepare");
    std::vector<BareRow> rows;
    for (auto _ : state) {
        if (!newest) break;
        rows.clear();
        sqlite3_reset(conversations);
        while (sqlite3_step(conversations) == SQLITE_ROW) {
            sqlite3_reset(newest);
            sqlite3_bind_int64(newest, 1, sqlite3_column_int64(conversations, 0));
            if (sqlite3_step(newest) != SQLITE_ROW) continue;
            BareRow& row = rows.emplace_back();
            for (int c = 0; c < 7; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(newest, c));
                row.columns[std::size_t(c)] = text ? text : "";
            }
            row.rowid = sqlite3_column_int64(newest, 7);
        }
        std::sort(rows.begin(), rows.end(), [](const BareRow& a, const BareRow& b) {
            return a.columns[1] != b.columns[1] ? a.columns[1] > b.columns[1] : a.rowid > b.rowid;
        });
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(rows.size());
    sqlite3_finalize(conversations);
    sqlite3_finalize(newest);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    bench::Suite suite;
    std::vector<std::pair<std::string, double>> list, floor;
    for (const int messages : kSizes) {
        const auto sized = [messages](benchmark::internal::Benchmark* b) {
            b->Arg(messages)->Unit(benchmark::kMillisecond);
        };
        const std::string n = std::to_string(messages);
        suite.add("BM_SelectLatest500Of" + n, BM_SelectLatest, sized);
        suite.add("BM_SeekPerConversation500Of" + n, BM_SeekPerConversation, sized);
        suite.compare("chat list of 500 conversations, " + n + " messages / one seek per conversation",
                      "BM_SelectLatest500Of" + n, "BM_SeekPerConversation500Of" + n, 2.0);
        list.emplace_back("BM_SelectLatest500Of" + n, messages);
        floor.emplace_back("BM_SeekPerConversation500Of" + n, messages);
    }
    suite.growth("the chat list with the messages", list);
    suite.growth("one seek per conversation with the messages", floor);
    return suite.run(argc, argv);
}
