/*
 * Checks the per-process UserData record that Util::getCurrentUserInfo returns: that it and the
 * RegData scratch pad are shared, that icon and cover keys start an image load only when the key
 * or the view changes, which fields clearForLogout resets and which it keeps, and how logged text
 * masks the ssid and password. Every test reads the same shared user through the fixture, counts
 * loads with ImageLoading and reads log output through logLines. The request counts asserted below
 * assume each test begins with no recorded load.
 */
#include "common/images/ImageDownloader.h"
#include "common/images/ImageLoading.h"
#include "common/session/AppConfig.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

// Fetches the shared record before each test, so the tests change the same object the Util
// functions read.
class Session : public school::test::AppTest {
protected:
    void SetUp() override { user = Util::getCurrentUserInfo(); }

    // Refers to the fixture's data directory; the log-out test declares its own local dir, which
    // hides this member inside that test.
    const foundation::TemporaryDirectory& dir = dataDir;
    std::shared_ptr<UserData> user;
};

TEST_F(Session, OneRecordAndOneScratchPadPerProcess) {
    // Equal pointers from two calls show that one record is kept per process.
    EXPECT_EQ(Util::getCurrentUserInfo(), user);
    auto pad = Util::getRegData();
    EXPECT_EQ(Util::getRegData(), pad);
    // A fresh scratch pad holds an empty dictionary, not nil.
    EXPECT_TRUE(pad->regInfo.isDictionary());
    EXPECT_TRUE(pad->regInfo.empty());
}

// Trace of the request count: "k1" makes 1 request to fileServer plus the key; "k1" again stays at
// 1; "" stores the empty key but loads nothing; "k2" makes 2. Log-out keeps the key "k2" but
// replaces the view, so setting "k2" again makes 3.
TEST_F(Session, IconLoadsOnlyForANewKeyOrANewView) {
    user->setIcon("k1");
    EXPECT_EQ(ImageLoading::requestCount(), 1);
    EXPECT_EQ(ImageLoading::lastRequestURL(), AppConfig::fileServer() + "k1");
    // The placeholder is already set when setIcon returns, before any download finishes.
    ASSERT_TRUE(user->iconImageView()->image());
    EXPECT_EQ(user->iconImageView()->image()->name(), "ic_head.png");

    user->setIcon("k1");
    EXPECT_EQ(ImageLoading::requestCount(), 1) << "an equal key loads nothing";
    user->setIcon("");
    EXPECT_EQ(user->icon(), "");
    EXPECT_EQ(ImageLoading::requestCount(), 1) << "no key, nothing to load";
    user->setIcon("k2");
    EXPECT_EQ(ImageLoading::requestCount(), 2);

    // After log-out dropped the shared view, the same key fills the new one.
    auto oldView = user->iconImageView();
    user->clearForLogout();
    EXPECT_EQ(user->icon(), "k2");
    // Log-out swaps in a new view, which is why the equal key at the next step still loads.
    EXPECT_NE(user->iconImageView(), oldView);
    user->setIcon("k2");
    EXPECT_EQ(ImageLoading::requestCount(), 3);
}

TEST_F(Session, CoverFollowsTheSameRuleWithItsPlaceholder) {
    // Two equal keys in a row give one request, as with the icon, but the cover view shows its own
    // placeholder.
    user->setCoverImag("c1");
    user->setCoverImag("c1");
    EXPECT_EQ(ImageLoading::requestCount(), 1);
    ASSERT_TRUE(user->coverImageView()->image());
    EXPECT_EQ(user->coverImageView()->image()->name(), "friend_background_iphone.png");
    user->clearForLogout();
    EXPECT_EQ(user->coverImag(), "") << "the cover key is cleared at log-out, unlike the icon";
}

// Fills nearly every field so the split made by clearForLogout can be checked field by field: the
// first block must be reset, the second must survive.
TEST_F(Session, LogOutClearsTheSessionAndKeepsSettingsAndMaps) {
    foundation::TemporaryDirectory dir;
    auto db = foundation::Database::open(dir.file("user.db"));
    ASSERT_TRUE(db);
    // The map holds an account-to-uid entry plus a "lastLogin" entry; only the latter may be
    // dropped at log-out.
    const Value accounts = Value::object({{"13800000000", "1001"}, {"lastLogin", "1001"}});

    user->identity().nickname = "小明";
    user->setSsid("ssid-0001");
    user->identity().account = "13800000000";
    user->setPassword("secret123");
    user->identity().uid = "1001";
    user->identity().code = "c";
    user->connection().err = Value(-1);
    user->connection().receiveData = Value::object({{"k", 1}});
    user->scanAnswer = Value::object({{"type", 1}});
    user->identity().sjhm = "13800000000";
    user->identity().xbm = "1";
    user->identity().bindStuArray = Value::array({"s"});
    user->identity().bindListVer = "3";
    user->identity().utype = Value(1);
    // The test keeps its own db handle so it can later check that log-out closed the database and
    // did not only release it.
    user->db = *db;
    user->paths().dbPath = dir.file("user.db");
    user->paths().dbDir = dir.path();
    user->i = 4;
    user->unread().unreadCount = 7;
    user->unread().unReadPullCount = 2;
    user->unread().uRdCnt = Value::object({{"1002_1", 3}});
    user->unread().uRdHnt = Value::object({{"55", 1}});
    user->contacts().allFriendListArray = Value::array({Value::object({{"uid", "1002"}})});
    user->contacts().allFriendUIDArray = Value::array({"1002"});
    user->unread().lastMsgID = "900";
    user->connection().isKeepOnline = true;
    user->connection().isOnline = true;
    user->setCoverImag("cover-key");

    // From here on, every value set is expected to be unchanged after log-out.
    user->paths().settingPath = dir.file("setting.plist");
    user->settingDic = Value::object({{"s1", "YES"}});
    user->identity().xm = "王小明";
    user->setIcon("icon-key");
    user->emojiDic = Value::object({{"[smile]", "😊"}});
    user->unread().lastMsgContent = "hi";
    user->unread().lastTime = "2016-05-01 08:00:00";
    user->unread().unReadBlogCount = 5;
    user->contacts().UidXmInfoDic = Value::object({{"1002", "李雷"}});
    user->contacts().chatPersonIconDic = Value::object({{"1002", "k"}});
    user->msgIdArr = Value::array({"t1"});
    user->connection().Pi = "pass-phrase";
    user->connection().networkStatus = 2;
    user->connection().deviceToken = "abcd";
    user->contacts().AccountUidInfoDic = accounts;
    // With a path set, log-out rewrites the account map file as well as the in-memory map, which
    // the read-back at the end checks.
    user->paths().AccountUidInfoDicPath = dir.file("AccountUidInfo.plist");

    user->clearForLogout();

    // Cleared, emptied, set to 0.
    for (const auto* text : {&user->identity().nickname, &user->identity().account, &user->identity().uid,
                             &user->identity().code, &user->identity().sjhm, &user->identity().xbm,
                             &user->identity().bindListVer, &user->paths().dbPath, &user->paths().dbDir,
                             &user->unread().lastMsgID})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(user->ssid(), "");
    EXPECT_EQ(user->password(), "");
    EXPECT_EQ(user->coverImag(), "");
    // These fields become nil, while the next group becomes empty containers; the test tells the
    // two cases apart.
    for (const auto* v : {&user->connection().err, &user->connection().receiveData, &user->scanAnswer,
                          &user->identity().bindStuArray, &user->identity().utype})
        EXPECT_TRUE(v->isNil()) << v->describe();
    for (const auto* v : {&user->unread().uRdCnt, &user->unread().uRdHnt,
                          &user->contacts().allFriendListArray, &user->contacts().allFriendUIDArray})
        EXPECT_TRUE(v->empty()) << v->describe();
    EXPECT_EQ(user->i, 0);
    EXPECT_EQ(user->unread().unreadCount, 0u);
    EXPECT_EQ(user->unread().unReadPullCount, 0u);
    EXPECT_FALSE(user->connection().isKeepOnline);
    EXPECT_FALSE(user->db);
    EXPECT_FALSE((*db)->isOpen()) << "the database is closed, not only let go";

    // Kept until the next log-in overwrites them.
    EXPECT_TRUE(user->connection().isOnline) << "left to the socket's disconnect callback";
    EXPECT_EQ(user->paths().settingPath, dir.file("setting.plist"));
    EXPECT_EQ(user->settingDic["s1"].text(), "YES");
    EXPECT_EQ(user->identity().xm, "王小明");
    EXPECT_EQ(user->icon(), "icon-key");
    EXPECT_EQ(user->emojiDic.size(), 1u);
    EXPECT_EQ(user->unread().lastMsgContent, "hi");
    EXPECT_EQ(user->unread().lastTime, "2016-05-01 08:00:00");
    EXPECT_EQ(user->unread().unReadBlogCount, 5u);
    EXPECT_EQ(user->contacts().UidXmInfoDic["1002"].text(), "李雷");
    EXPECT_EQ(user->contacts().chatPersonIconDic["1002"].text(), "k");
    EXPECT_EQ(user->msgIdArr.size(), 1u);
    EXPECT_EQ(user->connection().Pi, "pass-phrase");
    EXPECT_EQ(user->connection().networkStatus, 2);
    EXPECT_EQ(user->connection().deviceToken, "abcd");

    // The account map loses only its "lastLogin" entry, on disk too.
    const Value expected = Value::object({{"13800000000", "1001"}});
    EXPECT_EQ(user->contacts().AccountUidInfoDic, expected);
    // Reading the plist file back proves the shortened map was written to disk.
    auto onDisk = foundation::PropertyList::readFile(user->paths().AccountUidInfoDicPath);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, expected);
}

// err is set to 0 so the dump shows a numeric value as a number, while fields never set print as
// "(null)".
TEST_F(Session, DescriptionKeepsItsShapeAndMasksSecrets) {
    user->identity().nickname = "nick";
    user->setSsid("S5c2d9e0b");
    user->setPassword("pa$$w0rd/1");
    user->connection().err = Value(0);
    // Clearing the captured log leaves exactly the two lines written below.
    logLines.clear();
    core::Log::line(user->description());
    // This line does not come from description, so the masking is applied when text is logged; it
    // also hides the password when its slash is escaped as in JSON.
    core::Log::line(R"({"ssid":"S5c2d9e0b","pwd":"pa$$w0rd\/1"})");
    const auto lines = logLines;

    ASSERT_EQ(lines.size(), 2u);
    // Expected shape: a leading newline, one prefixed line per field in a fixed order, and six
    // asterisks in place of both secrets.
    EXPECT_EQ(lines[0],
              "\n🈸开始打印UserData\n🈸nickname=nick\n🈸ssid=******\n🈸account=(null)\n🈸password=******\n"
              "🈸uid=(null)\n🈸code=(null)\n🈸err=0\n🈸sjhm=(null)\n🈸xbm=(null)\n🈸绑定学生的信息=(null)\n"
              "🈸绑定列表版本=(null)\n🈸utype=(null)\n");
    EXPECT_EQ(lines[1], R"({"ssid":"******","pwd":"******"})") << "the JSON-escaped form is masked too";
}

} // namespace
