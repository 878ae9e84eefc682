// Opening a conversation of 1,000, 10,000 and 100,000 messages in the conversation window, as
// the app opens it (through the navigation seam, pushed animated), until it shows its newest
// message at the bottom, beside its floor: the same conversation's rows read bare with SQLite's
// C interface from the user's own schema into plain values (the nine columns a row shows, as
// texts, by the window's own statement), nothing more. Each side counts what the allocator
// holds more at its end than at its start (the window on screen with its rows, or the rows
// read): `grown_KiB`, and per message. The slides (the push, the scroll to the newest row) take
// their fixed time on the loop's manual clock, which is moved past them: the figures are the
// work, which the slides do not depend on. The run ends with the ratio at each size and how
// each side grows with the messages.
#include "Suite.h"
#include "chat/ChatWindowViewController.h"
#include "common/environment/AppEnvironment.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/longconn/StringMd5.h"
#include "common/navigation/Screens.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/ShellScreens.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr std::int64_t kMe = 7;

// The partner of the conversation of that many messages.
std::int64_t partnerOf(int messages) {
    return 900000 + messages;
}

// What the allocator holds for the program now: its small blocks and its mapped ones.
double bytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// A parent's conversation with a teacher as it piles up over the years: the two sides in turn,
// texts of one to three lines (an emoticon now and then), a picture or a voice message every
// twenty, a time label every ten. The newest screen holds texts only, so that opening asks the
// network for nothing.
void fillHistory(foundation::Database& db, std::int64_t partner, int messages) {
    static const char* const texts[] = {"好的，谢谢老师！",
                                        "明天的数学作业是第 35 页练习题 1-6，请家长签字。",
                                        "[微笑]",
                                        "本周五下午两点召开家长会，地点在三楼多功能教室，请各位家长准时参加，"
                                        "如有特殊情况请提前和班主任联系。",
                                        "收到",
                                        "孩子今天有点咳嗽，麻烦老师多留意一下，谢谢。"};
    auto insert =
        db.prepare("INSERT INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,"
                   "sendTime,hash,with) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    if (!insert) return;
    for (int m = 0; m < messages; ++m) {
        const bool own = m % 3 == 1;
        const bool newest = m >= messages - 30;
        const int kind = newest ? 0 : m % 20 == 7 ? 1 : m % 20 == 13 ? 2 : 0;
        const std::string content = kind == 1   ? foundation::format("chat/%d.jpg", 500000 + m)
                                    : kind == 2 ? foundation::format("%d.amr", 700000 + m)
                                                : std::string(texts[m % 6]);
        const int minute = m * 7;
        const int day = minute / 1440;
        const std::string sendTime =
            foundation::format("%d-%02d-%02d %02d:%02d:%02d", 2013 + day / 336, 1 + day / 28 % 12,
                               1 + day % 28, minute / 60 % 24, minute % 60, m % 60);
        const std::string showTime = m % 10 == 0 ? sendTime.substr(5, 11) : std::string();
        insert->reset();
        insert->bindAll({Value(partner * 1000000 + m + 1), Value(own ? kMe : partner),
                         Value(own ? "王丽" : "洋洋爸爸"), Value(content), Value(kind),
                         Value(own ? partner : kMe), Value(0), Value(showTime), Value("1"), Value(sendTime),
                         own ? Value(md5HexDigest(content + std::to_string(m))) : Value(), Value(partner)});
        (void)insert->step();
    }
    (void)db.run("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)", {Value(partner), Value(0)});
}

// One row as the floor keeps it: the nine columns a row shows, as texts.
struct BareMessage {
    std::string msgid, uid, xm, content, msgType, showTime, isSuccess, sendTime, hash;
};

// A signed-in user whose database holds the three conversations, the chat tab's stack in a
// window, and the floor's own connection to the same file; made once for the whole run.
class Bench {
public:
    static Bench& shared() {
        static Bench bench;
        return bench;
    }
    bool ready() const { return m_ready; }

    // The conversation opened from the stack as the chat tab's rows open it, until its newest
    // message shows at the bottom of the table.
    bool open(int messages) {
        Screens::shared().conversation(m_nav, std::to_string(partnerOf(messages)), "0", "洋洋爸爸");
        for (int step = 0; step < 20 && !showsNewest(messages); ++step)
            m_driver->advance(0.1);
        return showsNewest(messages);
    }
    void close() {
        m_nav->popViewController(false);
        m_driver->settle();
    }

    // The same conversation's rows, read bare.
    std::vector<BareMessage> readBare(int messages) {
        std::vector<BareMessage> rows;
        sqlite3_reset(m_bare);
        sqlite3_bind_int64(m_bare, 1, partnerOf(messages));
        sqlite3_bind_int64(m_bare, 2, 0);
        sqlite3_bind_int64(m_bare, 3, kMe);
        sqlite3_bind_int64(m_bare, 4, partnerOf(messages));
        sqlite3_bind_int64(m_bare, 5, kMe);
        sqlite3_bind_int64(m_bare, 6, partnerOf(messages));
        const auto text = [this](int column) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_bare, column));
            return p ? std::string(p, std::size_t(sqlite3_column_bytes(m_bare, column))) : std::string();
        };
        while (sqlite3_step(m_bare) == SQLITE_ROW)
            rows.push_back({text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8)});
        return rows;
    }

    ~Bench() {
        if (m_bare) sqlite3_finalize(m_bare);
        if (m_bareDb) sqlite3_close(m_bareDb);
        m_driver.reset();
        if (m_window) m_window->setRootViewController(nullptr);
        m_window.reset();
        m_nav.reset();
        m_env.reset();
    }

private:
    Bench() {
        AppEnvironment::Options options;
        options.dataRoot = m_dir.path();
        m_env = std::make_unique<AppEnvironment>(std::move(options));
        m_env->setScreens(std::make_shared<ShellScreens>());
        auto user = Util::getCurrentUserInfo();
        user->identity().uid = std::to_string(kMe);
        user->identity().xm = "王丽";
        user->emojiDic = Value::object({{"[微笑]", "\U0001F60A"}});
        if (!UserDatabase(user).dataBase()) return;
        UserDatabase(user).createDBTable();
        user->db->inOneCommit([&] {
            for (const int messages : kSizes)
                fillHistory(*user->db, partnerOf(messages), messages);
        });
        // Each partner's head picture, fetched before: it is in the picture cache.
        for (const int messages : kSizes) {
            const std::string key = foundation::format("head/%d.png", partnerOf(messages));
            user->contacts().chatPersonIconDic.set(std::to_string(partnerOf(messages)), Value(key));
            ImageDownloader::shared().cache()->storeInMemory(
                AppConfig::fileServer() + key,
                graphics::Image::create(80, 80, 2, graphics::Color::rgb(120, 160, 200)));
        }

        m_window = std::make_shared<ui::Window>();
        m_nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        m_window->setRootViewController(m_nav);
        m_window->makeKeyAndVisible();
        m_driver = std::make_unique<ui::test::Driver>(m_window);

        if (sqlite3_open_v2(user->db->path().c_str(), &m_bareDb, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(
                m_bareDb,
                "SELECT msgid, uid, xm, content, msgType, showTime, isSuccess, sendTime, hash "
                "FROM Msg WHERE with=? AND destType=? AND ((uid=? AND destId=?) OR (destId=? AND "
                "uid=?)) ORDER BY sendTime, rowid",
                -1, &m_bare, nullptr) != SQLITE_OK)
            return;
        // Once each before the rounds: the file's pages, the screens' pictures and the fonts are
        // in memory for both sides from then on.
        for (const int messages : kSizes) {
            if (!open(messages)) return;
            close();
            if (readBare(messages).size() != std::size_t(messages)) return;
        }
        m_ready = true;
    }

    bool showsNewest(int messages) {
        auto chat = std::dynamic_pointer_cast<ChatWindowViewController>(m_nav->topViewController());
        if (!chat || m_driver->isTransitioning() || chat->rowCount() != std::size_t(messages)) return false;
        const auto& table = chat->tableView();
        return table->cellForRowAtIndexPath(ui::IndexPath::forRow(messages - 1, 0)) &&
               table->contentOffset().y == table->maxContentOffset().y;
    }

    core::Log::Scope m_quiet{core::Log::discard()};
    core::RunLoop m_loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory m_dir;
    std::unique_ptr<AppEnvironment> m_env;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::NavigationController> m_nav;
    std::unique_ptr<ui::test::Driver> m_driver;
    sqlite3* m_bareDb = nullptr;
    sqlite3_stmt* m_bare = nullptr;
    bool m_ready = false;
};

// Runs `work` once an iteration and `undo` after it, untimed. The allocator's growth is taken
// from before the work to its end, while the window shows or the rows are held.
template <class Work, class Undo>
void runGrowing(benchmark::State& state, const char* failure, Work work, Undo undo) {
    auto& bench = Bench::shared();
    if (!bench.ready()) return state.SkipWithError("the histories or the window did not come up");
    const int messages = static_cast<int>(state.range(0));
    double grown = 0;
    for (auto _ : state) {
        const double before = bytesInUse();
        if (!work(bench, messages)) return state.SkipWithError(failure);
        grown += bytesInUse() - before;
        state.PauseTiming();
        undo(bench);
        state.ResumeTiming();
    }
    const double perIteration = grown / double(state.iterations());
    state.counters["grown_KiB"] = perIteration / 1024;
    state.counters["B_per_message"] = perIteration / messages;
}

void BM_OpenConversation(benchmark::State& state) {
    runGrowing(
        state, "the window did not show its newest message",
        [](Bench& bench, int messages) { return bench.open(messages); }, [](Bench& bench) { bench.close(); });
}

void BM_ReadRowsBare(benchmark::State& state) {
    std::vector<BareMessage> rows;
    runGrowing(
        state, "rows are missing",
        [&rows](Bench& bench, int messages) {
            rows = bench.readBare(messages);
            benchmark::DoNotOptimize(rows.data());
            return rows.size() == std::size_t(messages);
        },
        [&rows](Bench&) { rows = {}; });
}

} // namespace

int main(int argc, char** argv) {
    bench::Suite suite;
    std::vector<std::pair<std::string, double>> opened, bare;
    for (const int messages : kSizes) {
        const auto sized = [messages](benchmark::internal::Benchmark* b) {
            b->Arg(messages)->Unit(benchmark::kMillisecond);
        };
        const std::string n = std::to_string(messages);
        suite.add("BM_OpenConversationOf" + n, BM_OpenConversation, sized);
        suite.add("BM_ReadRowsBareOf" + n, BM_ReadRowsBare, sized);
        suite.compare("opening a conversation of " + n + " messages / its rows read bare",
                      "BM_OpenConversationOf" + n, "BM_ReadRowsBareOf" + n, 2.0);
        opened.emplace_back("BM_OpenConversationOf" + n, messages);
        bare.emplace_back("BM_ReadRowsBareOf" + n, messages);
    }
    suite.growth("opening a conversation with its messages", opened, {"grown_KiB"});
    suite.growth("its rows read bare with its messages", bare, {"grown_KiB"});
    return suite.run(argc, argv);
}
