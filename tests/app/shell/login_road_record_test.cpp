// The log-in road's timing, the user's record it takes and what it leaves in the session:
// the button's delay, a record of another user, the picture maps online and offline, the
// unread sums, and a password typed again after a refusal.

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "shell/LastLoginRecord.h"
#include "tests/support/login_fixture.h"

#include <limits>

using namespace school;

namespace login_test {
namespace {

// Builds a path in the documents directory, where the icon and cover maps are read as property
// lists.
std::string documents(const char* file) {
    return foundation::Paths::documentsDirectory() + "/" + file;
}

// The keyboard is dismissed and 0.3 s passes before the tap; the request must not leave 0.01 s
// before kPerformLoginDelay and must leave exactly once at it.
TEST_F(LoginTest, TheLogInLeavesHalfASecondAfterTheTap) {
    showLoginScreen();
    typeInto(login->account(), kStudent.account);
    typeInto(login->password(), kStudent.password);
    driver->dismissKeyboard();
    driver->advance(0.3);
    ASSERT_TRUE(tap(login->loginBtn()));
    driver->advance(LoginViewController::kPerformLoginDelay - 0.01);
    EXPECT_EQ(service.count("/v2/login"), 0u);
    driver->advance(0.01);
    EXPECT_EQ(service.count("/v2/login"), 1u);
}

TEST_F(LoginTest, ARecordOfAnotherUserIsRefused) {
    struct Case {
        const char* uid; // as the answer gives it
        bool taken;
    };
    // "1001" as a bare number or as text matches the student's uid and opens the tabs. Another
    // uid, a path-like text and a leading-zero form are all refused, even though 01001 has the
    // same numeric value.
    const Case cases[] = {
        {"1001", true},     // a number
        {"\"1001\"", true}, // its text
        {"1002", false},    {"\"../../x\"", false}, {"\"01001\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        restartApp();
        // The screen waits for the user: no automatic log-in from the case before.
        ASSERT_TRUE(foundation::UserDefaults::standard().removeObject(LastLoginRecord::kDefaultsKey));
        showLoginScreen();
        // The uid is spliced unquoted into the JSON, so the quoted cases arrive as strings and the
        // bare ones as numbers.
        service.setAnswer(
            "/v2/GetUserByUid",
            std::string(R"({"err":0,"data":{"uid":)") + c.uid +
                R"(,"sjhm":"13700000000","xbm":"1","nick":"x","xm":"某人","icon":"icon-x","utype":4}})");
        enterAndTapLogin(kStudent.account, kStudent.password);
        settle();
        driver->advance(0.4);
        // The identity's uid is expected to stay 1001 whether the record is taken or refused.
        EXPECT_EQ(user->identity().uid, "1001");
        EXPECT_EQ(static_cast<bool>(mainTabBar()), c.taken);
        if (c.taken) {
            nav->popToRootViewController(false);
            continue;
        }
        // A refusal shows one toast on the log-in view. It keeps nothing of the record, neither
        // its name nor a picture keyed by its uid, and it leaves the button enabled for another
        // try.
        EXPECT_EQ(toastsOn(*login->view()), std::vector<std::string>{"获取用户信息失败"});
        EXPECT_NE(user->identity().xm, "某人");
        EXPECT_FALSE(user->contacts().chatPersonIconDic.contains("../../x"));
        EXPECT_TRUE(login->loginBtn()->isEnabled());
    }
}

// cover_uid.plist is written before any log-in, so a user whose record lacks "topIcon" can be seen
// to keep the old entry.
TEST_F(LoginTest, PictureMapsFollowTheRecordOnlineAndOffline) {
    // A cover the device keeps from before for each user.
    ASSERT_TRUE(foundation::PropertyList::writeFile(
        documents("cover_uid.plist"),
        Value::object({{"1001", "cover-old-1001"}, {"3001", "cover-old-3001"}})));
    struct Case {
        const DemoAccount* account;
        std::string cover; // "topIcon" of the record; empty when it has none
    };
    const Case cases[] = {{&kStudent, ""}, {&kTeacher, "cover3001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account->account);
        const std::string uid = std::to_string(c.account->uid);
        const std::string icon = "icon" + uid;
        // For the student (uid 1001, no cover) this is "cover-old-1001"; for the teacher,
        // "cover3001" replaces the old map value.
        const std::string keptCover = c.cover.empty() ? "cover-old-" + uid : c.cover;
        restartApp();
        ASSERT_TRUE(foundation::UserDefaults::standard().removeObject(LastLoginRecord::kDefaultsKey));
        showLoginScreen();
        manualLogin(*c.account);

        EXPECT_EQ(user->icon(), icon);
        EXPECT_EQ(user->coverImag(), c.cover) << "no \"topIcon\": cleared";
        EXPECT_EQ(user->contacts().chatPersonIconDic[uid], Value(icon));
        EXPECT_EQ(user->contacts().chatPersonCoverImgDic[uid], Value(keptCover))
            << "no \"topIcon\": the map keeps its entry";
        EXPECT_EQ(foundation::PropertyList::readFile(documents("icon_uid.plist")).valueOr(Value())[uid],
                  Value(icon));
        EXPECT_EQ(foundation::PropertyList::readFile(documents("cover_uid.plist")).valueOr(Value())[uid],
                  Value(keptCover));
        // Until the pictures come, the drawn placeholders show.
        for (const auto& [view, placeholder] : {std::pair{user->iconImageView(), "ic_head.png"},
                                                std::pair{c.cover.empty() ? nullptr : user->coverImageView(),
                                                          "friend_background_iphone.png"}}) {
            // The student has no cover, so only the icon view is checked for its placeholder.
            if (!view) continue;
            ASSERT_TRUE(view->image());
            EXPECT_EQ(view->image()->name(), placeholder);
            EXPECT_FALSE(view->image()->isPlaceholder()) << placeholder << " is drawn, not a grey box";
        }

        // Offline, the maps give the keys.
        nav->popToRootViewController(false);
        restartApp();
        // With networkStatus 0 the log-in takes the pictures from the saved maps, so the student's
        // cover becomes "cover-old-1001" offline though it was empty online.
        user->connection().networkStatus = 0;
        ASSERT_TRUE(foundation::UserDefaults::standard().removeObject(LastLoginRecord::kDefaultsKey));
        showLoginScreen();
        enterAndTapLogin(c.account->account, c.account->password);
        driver->advance(0.4);
        ASSERT_TRUE(mainTabBar());
        EXPECT_EQ(user->icon(), icon);
        EXPECT_EQ(user->coverImag(), keptCover);
        nav->popToRootViewController(false);
    }
}

TEST_F(LoginTest, UnreadSumsWrapAroundAsThirtyTwoBitOnes) {
    // 40 marks "not written": with no rows, both counts are expected to keep it.
    constexpr std::uint64_t kUnset = 40;
    const auto wrapped = [](std::int64_t sum) { return static_cast<std::uint64_t>(sum); };
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::int64_t>> rows; // conversation key, count
        std::uint64_t expected;
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // Worked: three INT32_MAX sum to 6442450941, and minus 2^32 that is 2147483645. INT32_MAX + 1
    // wraps to INT32_MIN, and 5e9 is taken as INT32_MAX before the 1 is added. -4 and INT32_MIN
    // are cast through int64, so the expected unsigned values are 2^64 - 4 and 2^64 - 2^31.
    const Case cases[] = {
        {"none", {}, kUnset},
        {"small counts", {{5, 2}, {9, 3}}, 5},
        {"one past the largest", {{1, kMax}, {2, 1}}, wrapped(std::numeric_limits<std::int32_t>::min())},
        {"around once", {{1, kMax}, {2, kMax}, {3, kMax}}, 2147483645},
        {"a negative count", {{1, -7}, {2, 3}}, wrapped(-4)},
        {"beyond 32 bits, taken at the largest",
         {{1, 5'000'000'000}, {2, 1}},
         wrapped(std::numeric_limits<std::int32_t>::min())},
    };
    showLoginScreen();
    manualLogin(kStudent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied for each case so rows do not pile up, and both get the same rows
        // so the two counts share one expectation.
        ASSERT_TRUE(user->db->exec("DELETE FROM UnreadMsg; DELETE FROM UnreadPullMsg"));
        for (const auto& [key, count] : c.rows) {
            ASSERT_TRUE(user->db->run("INSERT INTO UnreadMsg VALUES (?, ?)", {Value(key), Value(count)}));
            ASSERT_TRUE(user->db->run("INSERT INTO UnreadPullMsg VALUES (?, ?)", {Value(key), Value(count)}));
        }
        user->unread().uRdCnt = Value(foundation::Dictionary{});
        user->unread().uRdHnt = Value(foundation::Dictionary{});
        user->unread().unreadCount = kUnset;
        user->unread().unReadPullCount = kUnset;
        login->selectUnreadMsg();
        EXPECT_EQ(user->unread().unreadCount, c.expected);
        EXPECT_EQ(user->unread().unReadPullCount, c.expected);
    }
}

TEST_F(LoginTest, APasswordTypedAgainAfterARefusalStartsAnew) {
    showLoginScreen();
    // "stu0102" is a wrong password: the service refuses it, and the alert is dismissed before the
    // retry.
    enterAndTapLogin(kStudent.account, "stu0102");
    settle();
    ASSERT_TRUE(driver->hasAlert());
    ASSERT_TRUE(driver->pressAlertButton(0));
    driver->advance(0.4);

    // The user types the password again into the field that still holds the wrong one.
    typeInto(login->password(), kStudent.password);
    EXPECT_EQ(login->password()->text(), kStudent.password);
    driver->dismissKeyboard();
    driver->advance(0.3);
    ASSERT_TRUE(tap(login->loginBtn()));
    driver->advance(LoginViewController::kPerformLoginDelay);
    EXPECT_TRUE(settleOnMainTabBar());
    // The last request's body carries the MD5 hex of the retyped password, not of the refused one.
    EXPECT_EQ(service.bodies("/v2/login").back()["password"], Value(crypto::md5Hex(kStudent.password)));
}

} // namespace
} // namespace login_test
