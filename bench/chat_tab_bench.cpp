// The chat tab of a user with a long history: three long conversations (a teacher, another
// parent and the class group) holding 1,000, 10,000 and 100,000 messages between them, beside
// ten short ones that are the same at every size. Timed as the app does each:
//
// - showing the chat tab (the tab chosen from the message home) until the group list's answer
//   is applied: the list read, "/queryCtgList" answered, the groups stored, the messages of
//   groups left pruned, the counts of conversations without messages cleared, the list again;
// - the way back to it from a (short) conversation, the back arrow's slide included;
// - a message's arrival with the chat tab on show: the stand-in's push of one message (a 201
//   page) through the long connection's socket delegate, deciphered, stored with its show time,
//   counted, announced (the list moves its row), acknowledged with 202, then the group pass's
//   empty answer. Between arrivals, untimed, the user reads the conversation (its count is
//   written) and the message is taken out again, so that the history keeps its size and each
//   arrival follows another write to the database, as it does while the user uses the app.
//
// The network is played by the fakes the tests use (answers on the loop, frames into the
// socket delegate), so the figures are the client's own work; slides take their fixed time on
// the manual clock, which is moved past them. Each benchmark counts what the allocator holds
// more at its end than at its start (`grown_KiB`, mallinfo2) and the most the program's C++
// heap held above its start meanwhile (`peak_KiB`). The run ends with each kind at 100,000
// messages against 1,000 (goal: 1.5x) and the growth from size to size.
#include "Suite.h"
#include "chat/ChatMainViewController.h"
#include "chat/ChatWindowViewController.h"
#include "common/environment/AppEnvironment.h"
#include "common/longconn/SocketShared.h"
#include "common/longconn/socketDelegate.h"
#include "common/session/AppConfig.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/mainNavViewController.h"
#include "home/HomePageViewController.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/Reachability.h"
#include "platform/net/testing/FakeHttpTransport.h"
#include "platform/net/testing/FakeSocketClient.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/ShellScreens.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The program's C++ heap, counted by each block's usable size, and the most it held since the
// last mark: what a step needs at its peak, which it may give back before it ends.
namespace {
std::atomic<std::int64_t> g_heapInUse{0};
std::atomic<std::int64_t> g_heapPeak{0};

void heapChanged(std::int64_t delta) {
    const std::int64_t now = g_heapInUse.fetch_add(delta, std::memory_order_relaxed) + delta;
    std::int64_t peak = g_heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
} // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    heapChanged(static_cast<std::int64_t>(malloc_usable_size(p)));
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    heapChanged(-static_cast<std::int64_t>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
// The library's temporary buffers ask for blocks without exceptions; counted and freed as the
// others, they do not end in another allocator's delete (a sanitizer's, which reports it).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* p = std::malloc(size ? size : 1);
    if (p) heapChanged(static_cast<std::int64_t>(malloc_usable_size(p)));
    return p;
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    operator delete(p);
}

using namespace school;

namespace {

using foundation::Value;

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr const char* kPassPhrase = "bench-chat-tab-pass-phrase-0123456789-abcdefghijklmnop";
const std::string kPasswordDigest = crypto::md5Hex(std::string("parent-password"));
// The three long conversations, and the group's members who write in it.
constexpr std::int64_t kTeacher = 2001;
constexpr std::int64_t kParent = 2002;
constexpr std::int64_t kClassGroup = 900;
// The short conversations: eight people and two groups, two messages each.
constexpr std::int64_t kShortPeople[] = {3001, 3002, 3003, 3004, 3005, 3006, 3007, 3008};
constexpr std::int64_t kShortGroups[] = {901, 902};
constexpr std::size_t kConversations = 3 + std::size(kShortPeople) + std::size(kShortGroups);

// The user's own id at a size: each size has a database of its own, in the user's folder.
std::int64_t meAt(int messages) {
    return messages;
}

double allocatorInUse() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

std::string sendTimeAt(int minute, int second) {
    const int day = minute / 1440;
    return foundation::format("%d-%02d-%02d %02d:%02d:%02d", 2013 + day / 336, 1 + day / 28 % 12,
                              1 + day % 28, minute / 60 % 24, minute % 60, second);
}

// The history as the app stores it (the conversation's key in "with"), texts of a few lengths.
void fillHistory(foundation::Database& db, std::int64_t me, int messages) {
    static const char* const texts[] = {"好的，谢谢老师！",
                                        "明天的数学作业是第 35 页练习题 1-6，请家长签字。", "[微笑]", "收到",
                                        "孩子今天有点咳嗽，麻烦老师多留意一下，谢谢。"};
    auto insert =
        db.prepare("INSERT INTO Msg (msgid,uid,xm,content,msgType,destId,destType,showTime,isSuccess,"
                   "sendTime,hash,with) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    auto conversation = db.prepare("INSERT OR REPLACE INTO UID (uid,destType) VALUES (?,?)");
    if (!insert || !conversation) return;
    std::int64_t msgid = 1;
    const auto store = [&](std::int64_t uid, std::int64_t destId, int destType, std::int64_t with,
                           const std::string& content, const std::string& sendTime) {
        insert->reset();
        insert->bindAll({Value(msgid++), Value(uid), Value(uid == me ? "王丽" : "家长"), Value(content),
                         Value(0), Value(destId), Value(destType), Value(""), Value("1"), Value(sendTime),
                         uid == me ? Value(crypto::md5Hex(content + std::to_string(msgid))) : Value(),
                         Value(with)});
        (void)insert->step();
    };
    for (int m = 0; m < messages; ++m) {
        const std::string content = texts[m % 5];
        const std::string sendTime = sendTimeAt(m * 7, m % 60);
        const bool own = m % 4 == 1;
        switch (m % 3) {
        case 0:
            store(own ? me : kTeacher, own ? kTeacher : me, 0, kTeacher, content, sendTime);
            break;
        case 1:
            store(own ? me : kParent, own ? kParent : me, 0, kParent, content, sendTime);
            break;
        default:
            store(own ? me : 2003 + m % 40, kClassGroup, 1, kClassGroup, content, sendTime);
            break;
        }
    }
    int minute = 11;
    for (const std::int64_t person : kShortPeople) {
        store(person, me, 0, person, "你好", sendTimeAt(minute += 600, 0));
        store(me, person, 0, person, "您好", sendTimeAt(minute += 5, 0));
    }
    for (const std::int64_t group : kShortGroups) {
        store(2050, group, 1, group, "通知", sendTimeAt(minute += 600, 0));
        store(me, group, 1, group, "收到", sendTimeAt(minute += 5, 0));
    }
    const auto list = [&](std::int64_t with, int destType) {
        conversation->reset();
        conversation->bindAll({Value(with), Value(destType)});
        (void)conversation->step();
    };
    for (const std::int64_t person : {kTeacher, kParent})
        list(person, 0);
    for (const std::int64_t person : kShortPeople)
        list(person, 0);
    for (const std::int64_t group : {kClassGroup, kShortGroups[0], kShortGroups[1]})
        list(group, 1);
}

Value groupRecord(std::int64_t id, const char* name) {
    return Value::object({{"id", id}, {"name", name}, {"type", 2}, {"icon", Value()}});
}

// An inbound frame as the stand-in sends it: the envelope enciphered with the frame key in
// Base64, then 0; its data enciphered with the password key.
foundation::Data inboundFrame(int code, const Value& payload) {
    const auto seal = [](const std::string& text, const std::string& secret) {
        const std::string key = crypto::md5Hex(secret);
        const auto sealed =
            crypto::AES128CBCOperation(crypto::Operation::Encrypt, foundation::Data(text.begin(), text.end()),
                                       key.substr(0, 16), key.substr(16, 16));
        return foundation::base64::encode(sealed.value_or(foundation::Data{}));
    };
    const Value envelope = Value::object(
        {{"code", code}, {"err", -1}, {"data", seal(*foundation::json::write(payload), kPasswordDigest)}});
    const std::string text = seal(*foundation::json::write(envelope), kPassPhrase);
    foundation::Data frame(text.begin(), text.end());
    frame.push_back(0x00);
    return frame;
}

// The signed-in user with her three databases, the main screen's shape (the message home, the
// chat tab and three more stacks) in a key window, the fake network; made once for the run.
class Bench {
public:
    static Bench& shared() {
        static Bench bench;
        return bench;
    }
    bool ready() const { return m_ready; }

    // The session and its screens work on this size's database from now on; the chat tab shows.
    bool use(int messages) {
        if (m_current == messages) return true;
        m_user->identity().uid = std::to_string(meAt(messages));
        m_user->db = m_databases.at(messages);
        m_current = messages;
        // The screens take in the other database as they do at an appearance.
        m_tabs->setSelectedIndex(0);
        m_driver->settle();
        return showChatTab();
    }

    // --- Showing the chat tab from the message home, until the group list's answer is applied.
    bool showChatTab() {
        m_tabs->setSelectedIndex(1);
        m_driver->settle();
        return listComplete();
    }
    void showHome() {
        m_tabs->setSelectedIndex(0);
        m_driver->settle();
    }

    // --- Into a short conversation and back, as the back arrow goes back.
    void openShortConversation() {
        Screens::shared().conversation(m_chatNav, std::to_string(kShortPeople[0]), "0", "小明妈妈");
        slide();
    }
    bool goBack() {
        m_chatNav->back();
        slide();
        return m_chatNav->topViewController() == m_chat && listComplete();
    }

    // --- One message from the teacher, pushed while the chat tab shows, then the group pass.
    bool messageArrives() {
        m_socket->receive(m_pushedMessage.at(m_current));
        m_driver->settle();
        m_socket->receive(m_emptyGroupPage);
        m_driver->settle();
        return !m_chat->chatIDArray.empty() && m_chat->chatIDArray.front() == std::to_string(kTeacher) &&
               m_chat->lastMsg.front() == kArrivingText && m_socket->written().size() == 3;
    }
    // The user reads it; the message goes again, so that the history keeps its size.
    void readAndForget() {
        UnreadCounts::current().markRead(UnreadCounts::keyOf(kTeacher));
        (void)m_user->db->run("DELETE FROM Msg WHERE msgid=?", {Value(kArrivingId)});
        m_socket->clearWritten();
    }

    ~Bench() {
        m_driver.reset();
        if (m_window) m_window->setRootViewController(nullptr);
        m_window.reset();
        m_tabs.reset();
        m_chatNav.reset();
        m_chat.reset();
        m_env.reset();
    }

private:
    static constexpr const char* kArrivingText = "今天的作业已经批改完了，请查看。";
    static constexpr std::int64_t kArrivingId = 900000000;

    Bench() {
        AppEnvironment::Options options;
        options.dataRoot = m_dir.path();
        foundation::Config config;
        config.socketPassPhrase = kPassPhrase;
        options.config = config;
        m_env = std::make_unique<AppEnvironment>(std::move(options));
        m_env->setScreens(std::make_shared<ShellScreens>());
        m_http = std::make_shared<net::FakeHttpTransport>(m_loop);
        m_http->setResponder([](const net::FakeHttpTransport::Request& request) { return answer(request); });
        m_env->setHttpTransport(m_http);
        m_env->setSocketFactory([this](core::RunLoop& loop) {
            m_socket = std::make_shared<net::FakeSocketClient>(loop);
            return m_socket;
        });
        SocketShared::setDelegate(std::make_shared<socketDelegate>());

        m_user = Util::getCurrentUserInfo();
        m_user->identity().xm = "王丽";
        m_user->identity().utype = 2;
        m_user->setSsid("bench-chat-tab-session");
        m_user->setPassword(kPasswordDigest);
        m_user->connection().Pi = kPassPhrase;
        m_user->connection().networkStatus = 2;
        m_env->reachability()->setStatusForTesting(net::Reachability::ReachableViaWiFi);
        m_user->settingDic = UserDatabase::defaultSettings();
        m_user->emojiDic = Value::object({{"[微笑]", "\U0001F60A"}});
        Value nicks{foundation::Dictionary{}};
        nicks.set(std::to_string(kTeacher), "李老师");
        nicks.set(std::to_string(kParent), "洋洋爸爸");
        for (const std::int64_t person : kShortPeople)
            nicks.set(std::to_string(person), "家长" + std::to_string(person));
        // No person records are asked for: that first pass has run.
        m_user->i = 1;
        for (const int messages : kSizes) {
            m_user->db.reset();
            m_user->identity().uid = std::to_string(meAt(messages));
            if (!UserDatabase(m_user).dataBase()) return;
            UserDatabase(m_user).createDBTable();
            m_user->db->inOneCommit([&] { fillHistory(*m_user->db, meAt(messages), messages); });
            m_databases[messages] = m_user->db;
        }
        m_user->contacts().UidNickInfoDic = nicks;
        // Unread messages of the teacher, the class group and a short conversation.
        m_user->unread().uRdCnt = Value::object({{std::to_string(kTeacher), 2},
                                                 {std::to_string(kClassGroup), 5},
                                                 {std::to_string(kShortPeople[0]), 1}});
        m_user->unread().unreadCount = 8;

        auto socket = SocketShared::sharedSocket();
        if (!socket->connectToHost("127.0.0.1", 8007, core::seconds(2)) || !m_socket) return;
        m_socket->acceptConnect();

        for (const int messages : kSizes)
            m_pushedMessage[messages] = inboundFrame(
                201, Value::object(
                         {{"destType", 0},
                          {"list", Value::array({Value::object({{"msgId", kArrivingId},
                                                                {"uid", kTeacher},
                                                                {"xm", "李老师"},
                                                                {"content", kArrivingText},
                                                                {"msgType", 0},
                                                                {"destId", meAt(messages)},
                                                                {"sendTime", "2040-01-01 08:00:00"}})})}}));
        m_emptyGroupPage =
            inboundFrame(201, Value::object({{"destType", 1}, {"list", Value(foundation::Array{})}}));

        m_user->identity().uid = std::to_string(meAt(kSizes[0]));
        m_user->db = m_databases.at(kSizes[0]);
        m_current = kSizes[0];
        m_chat = std::make_shared<ChatMainViewController>();
        m_chatNav = std::make_shared<mainNavViewController>(m_chat);
        std::vector<std::shared_ptr<ui::ViewController>> stacks;
        stacks.push_back(std::make_shared<mainNavViewController>(std::make_shared<HomePageViewController>()));
        stacks.push_back(m_chatNav);
        for (int i = 2; i < 5; ++i)
            stacks.push_back(std::make_shared<mainNavViewController>(std::make_shared<ui::ViewController>()));
        m_tabs = std::make_shared<ui::TabBarController>();
        m_tabs->setViewControllers(stacks);
        m_window = std::make_shared<ui::Window>();
        m_window->makeKeyAndVisible();
        m_window->setRootViewController(m_tabs);
        m_driver = std::make_unique<ui::test::Driver>(m_window);
        m_driver->settle();
        // The home's pull at its load ends with nothing new.
        m_socket->receive(
            inboundFrame(201, Value::object({{"destType", 0}, {"list", Value(foundation::Array{})}})));
        m_driver->settle();
        m_socket->receive(m_emptyGroupPage);
        m_driver->settle();
        m_socket->clearWritten();

        // Once each before the rounds: every database's pages, the screens' pictures and the
        // fonts are in memory from then on.
        for (const int messages : kSizes) {
            m_current = 0;
            if (!use(messages)) return;
            openShortConversation();
            if (!goBack()) return;
            if (!messageArrives()) return;
            readAndForget();
        }
        m_ready = true;
    }

    static net::HttpResponse answer(const net::FakeHttpTransport::Request& request) {
        const std::string path = request.path();
        if (path.ends_with("/queryCtgList"))
            return net::FakeHttpTransport::json(Value::object(
                {{"err", 0},
                 {"data",
                  Value::object({{"list", Value::array({groupRecord(kClassGroup, "三年级一班"),
                                                        groupRecord(kShortGroups[0], "家委会"),
                                                        groupRecord(kShortGroups[1], "兴趣小组")})}})}}));
        if (path.ends_with("/getContactList")) {
            Value list{foundation::Array{}};
            for (const std::int64_t person : {kTeacher, kParent})
                list.append(
                    Value::object({{"uid", person}, {"nick", "联系人"}, {"utype", 1}, {"icon", Value()}}));
            return net::FakeHttpTransport::json(
                Value::object({{"err", 0}, {"data", Value::object({{"list", list}})}}));
        }
        return net::FakeHttpTransport::transportFailure();
    }

    // A push or a pop slides for its fixed time on the manual clock.
    void slide() {
        for (int step = 0; step < 20 && (step == 0 || m_driver->isTransitioning()); ++step)
            m_driver->advance(0.1);
    }

    // Every conversation listed, the group list's answer in.
    bool listComplete() const {
        return m_http->activeTransfers() == 0 && m_chat->chatIDArray.size() == kConversations;
    }

    core::Log::Scope m_quiet{core::Log::discard()};
    core::RunLoop m_loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory m_dir;
    std::unique_ptr<AppEnvironment> m_env;
    std::shared_ptr<net::FakeHttpTransport> m_http;
    std::shared_ptr<net::FakeSocketClient> m_socket;
    std::shared_ptr<UserData> m_user;
    std::map<int, std::shared_ptr<foundation::Database>> m_databases;
    int m_current = 0;
    // The teacher's message to the user at each size, and the group pass's answer.
    std::map<int, foundation::Data> m_pushedMessage;
    foundation::Data m_emptyGroupPage;
    std::shared_ptr<ChatMainViewController> m_chat;
    std::shared_ptr<mainNavViewController> m_chatNav;
    std::shared_ptr<ui::TabBarController> m_tabs;
    std::shared_ptr<ui::Window> m_window;
    std::unique_ptr<ui::test::Driver> m_driver;
    bool m_ready = false;
};

// Runs `work` once an iteration, with `before` and `after` untimed around it; counts the
// allocator's growth over the work and the C++ heap's peak above its level at the start.
template <class Before, class Work, class After>
void runMeasured(benchmark::State& state, const char* failure, Before before, Work work, After after) {
    auto& bench = Bench::shared();
    if (!bench.ready()) return state.SkipWithError("the histories or the screens did not come up");
    const int messages = static_cast<int>(state.range(0));
    // Before the loop: nothing of it is timed.
    if (!bench.use(messages)) return state.SkipWithError("the chat tab did not show this size's list");
    double grown = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before(bench);
        const double allocated = allocatorInUse();
        g_heapPeak.store(g_heapInUse.load());
        const std::int64_t heapAtStart = g_heapInUse.load();
        state.ResumeTiming();
        if (!work(bench)) return state.SkipWithError(failure);
        state.PauseTiming();
        grown += allocatorInUse() - allocated;
        peak += double(g_heapPeak.load() - heapAtStart);
        after(bench);
        state.ResumeTiming();
    }
    state.counters["grown_KiB"] = grown / double(state.iterations()) / 1024;
    state.counters["peak_KiB"] = peak / double(state.iterations()) / 1024;
}

void BM_ShowChatTab(benchmark::State& state) {
    runMeasured(
        state, "the chat tab did not show its list", [](Bench& bench) { bench.showHome(); },
        [](Bench& bench) { return bench.showChatTab(); }, [](Bench&) {});
}

void BM_BackFromConversation(benchmark::State& state) {
    runMeasured(
        state, "the way back did not show the list", [](Bench& bench) { bench.openShortConversation(); },
        [](Bench& bench) { return bench.goBack(); }, [](Bench&) {});
}

void BM_MessageArrives(benchmark::State& state) {
    runMeasured(
        state, "the message did not reach the list", [](Bench&) {},
        [](Bench& bench) { return bench.messageArrives(); }, [](Bench& bench) { bench.readAndForget(); });
}

} // namespace

int main(int argc, char** argv) {
    bench::Suite suite;
    const struct {
        const char* name;
        const char* label;
        void (*body)(benchmark::State&);
    } kinds[] = {
        {"BM_ShowChatTab", "showing the chat tab", BM_ShowChatTab},
        {"BM_BackFromConversation", "back to the chat tab from a conversation", BM_BackFromConversation},
        {"BM_MessageArrives", "a message arriving with the chat tab shown", BM_MessageArrives}};
    for (const auto& kind : kinds) {
        std::vector<std::pair<std::string, double>> sized;
        for (const int messages : kSizes) {
            const std::string name = std::string(kind.name) + "Of" + std::to_string(messages);
            suite.add(name, kind.body, [messages](benchmark::internal::Benchmark* b) {
                b->Arg(messages)->Unit(benchmark::kMillisecond);
            });
            sized.emplace_back(name, messages);
        }
        suite.compare(std::string(kind.label) + ", 100,000 messages / 1,000", sized.back().first,
                      sized.front().first, 1.5);
        suite.growth(std::string(kind.label) + " with the messages", sized, {"peak_KiB"});
    }
    return suite.run(argc, argv);
}
