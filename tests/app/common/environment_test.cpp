// The environment: what the system's accessors reach, what a new one starts with, and the
// order in which one ends.

#include "common/longconn/SocketShared.h"
#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace school;

namespace {

struct Model {
    int value = 0;
};

class Environment : public school::test::AppTest {};

TEST_F(Environment, AccessorsReachTheNewestEnvironmentAndTheOneBeforeComesBack) {
    auto user = Util::getCurrentUserInfo();
    user->identity().account = "202301010001";
    ui::Screen::main().setSize({375, 667});
    ASSERT_TRUE(foundation::UserDefaults::standard().setObject("k", "outer"));
    env().instance<Model>()->value = 7;
    EXPECT_EQ(HttpManager::shared(), http);
    EXPECT_EQ(SocketShared::sharedSocket(), fake);

    foundation::TemporaryDirectory innerRoot;
    std::vector<std::string> innerLines;
    {
        AppEnvironment::Options options;
        options.dataRoot = innerRoot.path();
        options.logSink = [&](std::string_view line) { innerLines.emplace_back(line); };
        AppEnvironment inner(std::move(options));
        EXPECT_EQ(&AppEnvironment::current(), &inner);
        // A new start of everything: its own session, screen, defaults, models and log.
        EXPECT_NE(Util::getCurrentUserInfo(), user);
        EXPECT_TRUE(Util::getCurrentUserInfo()->identity().account.empty());
        EXPECT_EQ(ui::Screen::main().size(), (graphics::Size{320, 568}));
        EXPECT_EQ(foundation::Paths::dataRoot(), innerRoot.path());
        EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("k"), "");
        EXPECT_EQ(inner.instance<Model>()->value, 0);
        EXPECT_EQ(inner.instance<Model>(), inner.instance<Model>());
        EXPECT_NE(HttpManager::shared(), http) << "its own client";
        core::Log::line("inside");
    }
    EXPECT_EQ(innerLines, std::vector<std::string>{"inside"});

    EXPECT_EQ(&AppEnvironment::current(), &env());
    EXPECT_EQ(Util::getCurrentUserInfo(), user);
    EXPECT_EQ(ui::Screen::main().size(), (graphics::Size{375, 667}));
    EXPECT_EQ(foundation::Paths::dataRoot(), dataDir.path());
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("k"), "outer");
    EXPECT_EQ(env().instance<Model>()->value, 7);
    EXPECT_EQ(&graphics::FontMetrics::current(), graphics::FontMetrics::fixed().get());
    logLines.clear();
    core::Log::line("outside");
    EXPECT_EQ(logLines, std::vector<std::string>{"outside"});
}

// Sees, when it ends, what is left of the environment.
class Witness : public ui::ApplicationDelegate {
public:
    explicit Witness(std::vector<std::string>& seen) : m_seen(seen) {}
    ~Witness() override {
        auto& env = AppEnvironment::current();
        m_seen.push_back("account " + Util::getCurrentUserInfo()->identity().account);
        m_seen.push_back(std::string("socket delegate ") + (env.socketDelegate() ? "there" : "gone"));
    }

private:
    std::vector<std::string>& m_seen;
};

TEST_F(Environment, TheScreensEndFirstWhileTheServicesTheyUseAreStillThere) {
    std::vector<std::string> seen;
    std::weak_ptr<UserData> record;
    std::weak_ptr<net::SocketClient> socket;
    {
        AppEnvironment inner;
        inner.setSocketFactory([](core::RunLoop& l) { return std::make_shared<net::FakeSocketClient>(l); });
        SocketShared::setDelegate(std::make_shared<net::SocketClientDelegate>());
        socket = SocketShared::sharedSocket();
        Util::getCurrentUserInfo()->identity().account = "13800000001";
        record = Util::getCurrentUserInfo();
        ui::Application::shared().setDelegate(std::make_shared<Witness>(seen));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"account 13800000001", "socket delegate there"}));
    EXPECT_TRUE(record.expired()) << "the session record ends with its environment";
    EXPECT_TRUE(socket.expired());
}

} // namespace

namespace {

TEST_F(Environment, TheDataRootIsItsOwnersAlone) {
    struct Case {
        const char* name;
        std::string root;
        std::optional<mode_t> before; // a root made earlier, with this access
    };
    foundation::TemporaryDirectory base;
    const Case cases[] = {
        {"made anew", base.file("new/root"), std::nullopt},
        {"made earlier, open to all", base.file("wide"), 0755},
        {"made earlier, the group's too", base.file("group"), 0770},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            ASSERT_TRUE(foundation::FileManager::createDirectories(c.root));
            ASSERT_EQ(::chmod(c.root.c_str(), *c.before), 0);
        }
        AppEnvironment::Options options;
        options.dataRoot = c.root;
        options.logSink = [](std::string_view) {};
        AppEnvironment inner(std::move(options));
        struct stat st {};
        ASSERT_EQ(::stat(c.root.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

} // namespace
