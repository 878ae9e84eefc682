/*
 * Covers the static helpers of Util, DataPacker and PlistFileDictionary: whole-text validators,
 * trimming and date text, the throttled alert sound, picture-key maps written to plist files, row
 * inserts into the user's database, network toasts and alerts, device model names, archive
 * packing, grouping and special-character removal, relative time texts, and the single remembered
 * plist path. Most tests are table driven and print the failing input in the message. Tests that
 * touch the shared user, the run loop clock or the UI use the AppTest-based fixtures; the rest are
 * plain tests.
 */
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/storage/PlistFileDictionary.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/Toast.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;
using media::SystemSound;

// Concatenates count copies of piece, and gives an empty string when count is zero or less; used
// to build inputs just at and just over a length limit.
std::string repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Gives each test the shared user that the Util functions read and write.
class UtilTest : public school::test::AppTest {
protected:
    void SetUp() override { user = Util::getCurrentUserInfo(); }

    std::shared_ptr<UserData> user;
};

// The remembered path is the environment's.
class PlistFileDictionaryTest : public school::test::AppTest {};

TEST(Validators, WholeTextRules) {
    using Check = std::function<bool(const std::string&)>;
    // Binds an account type into a one-argument predicate so it fits the case table.
    auto account = [](std::int64_t type) {
        return [type](const std::string& s) { return Util::isValidAccountName(s, type); };
    };
    // Boundary inputs: 11 digits pass for types 1, 2 and 4; type 4 also takes 12 up to 21 digits,
    // but rejects 22, and type 1 rejects 12.
    const std::string d11 = "13800000000", d12 = "138000000001", d21 = repeat("1", 21), d22 = repeat("1", 22);
    const struct {
        const char* rule;
        Check check;
        std::string input;
        bool valid;
    } cases[] = {
        {"account parent", account(1), d11, true},
        {"account teacher", account(2), d11, true},
        {"account student", account(4), d11, true},
        {"account type 3", account(3), d11, false},
        {"account 12 digits parent", account(1), d12, false},
        {"account 12 digits student", account(4), d12, true},
        {"account 21 digits student", account(4), d21, true},
        {"account 22 digits student", account(4), d22, false},
        {"account with a letter", account(4), "1380000000a", false},
        {"account inside a text", account(1), "x13800000000", false},
        {"xm two ideographs", Util::isValidXm, "王小", true},
        {"xm one ideograph", Util::isValidXm, "王", false},
        {"xm sixteen ideographs", Util::isValidXm, repeat("王", 16), true},
        {"xm seventeen ideographs", Util::isValidXm, repeat("王", 17), false},
        {"xm latin with blank", Util::isValidXm, "Tom Lee", true},
        {"xm mixed scripts", Util::isValidXm, "王Tom", false},
        {"xm digit", Util::isValidXm, "Tom3", false},
        {"nick 2 units", Util::isValidNick, "ab", true},
        {"nick 16 characters", Util::isValidNick, repeat("字", 16), true},
        {"nick 17 characters", Util::isValidNick, repeat("字", 17), false},
        {"nick emoji count two units", Util::isValidNick, repeat("😀", 9), false},
        {"nick 1 unit", Util::isValidNick, "a", false},
        {"mobile 11 digits", Util::isValidMobileNumber, d11, true},
        {"mobile 10 digits", Util::isValidMobileNumber, "1380000000", false},
        {"mobile with plus", Util::isValidMobileNumber, "+8613800000000", false},
        {"password 5", Util::isValidPassword, "abcde", false},
        {"password 6", Util::isValidPassword, "abcdef", true},
        {"password 16", Util::isValidPassword, repeat("a", 16), true},
        {"password 17", Util::isValidPassword, repeat("a", 17), false},
        {"sms 3 digits", Util::isValidSmsCode, "123", false},
        {"sms 4 digits", Util::isValidSmsCode, "1234", true},
        {"sms 8 digits", Util::isValidSmsCode, "12345678", true},
        {"sms 9 digits", Util::isValidSmsCode, "123456789", false},
        {"chinese empty", Util::isChinese, "", true},
        {"chinese letters and ideographs", Util::isChinese, "abc王", true},
        {"chinese with blank", Util::isChinese, "abc 王", false},
        {"chinese digit", Util::isChinese, "王1", false},
        {"relation empty", Util::isValidRelation, "", false},
        {"relation 2", Util::isValidRelation, "父亲", true},
        {"relation 17", Util::isValidRelation, repeat("a", 17), false},
    };
    // The message names the rule and the input, so a failing row can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ(c.check(c.input), c.valid) << c.rule << ": " << c.input;
}

// A gender code is valid as the number or the text "1" or "2"; any other number, text, nil or
// array is invalid and maps to an empty text.
TEST(Validators, GenderCodesFromTextsAndNumbers) {
    const struct {
        Value code;
        bool valid;
        const char* text;
    } cases[] = {
        {Value(1), true, "男"},   {Value("1"), true, "男"},       {Value(2), true, "女"},
        {Value("2"), true, "女"}, {Value("3"), false, ""},        {Value(0), false, ""},
        {Value(), false, ""},     {Value::array({2}), false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Util::isValidXbm(c.code), c.valid) << c.code.describe();
        EXPECT_EQ(Util::xbmText(c.code), c.text) << c.code.describe();
    }
}

// Runs of white space become one blank and both ends are removed; an ideographic space counts as
// white space, a line break does not.
TEST(TextUtilities, TrimWholeAndDateText) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"  a \t b  ", "a b"}, {"", ""},
        {" \t ", ""},          {"张\u3000三", "张 三"}, // an ideographic space separates too
        {"a\nb", "a\nb"},                               // line breaks are not in the white-space set
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::trimStringWhole(c.in), c.out) << c.in;

    // Fixing the time zone makes the formatted text the same on every host.
    ASSERT_TRUE(foundation::setDefaultTimeZone("Asia/Shanghai"));
    EXPECT_EQ(Util::stringFromDate(foundation::Date(std::chrono::seconds(1462060800))),
              "2016-05-01 08:00:00");
    (void)foundation::setDefaultTimeZone("");
}

// Trace: calls at 0, 0.5 and 1.0 seconds give 2 requests (sound plus vibration) and then silence,
// because the stored time is updated on every call, even a silent one; at 2.0 seconds a full
// second has passed since the last call, so the count reaches 4.
TEST_F(UtilTest, AlertSoundAtMostOnceASecondOnTheMonotonicClock) {
    // The three keys are the master switch, the sound switch and the vibration switch, as the next
    // test shows.
    user->settingDic = Value::object({{"s1", "YES"}, {"s2", "YES"}, {"s3", "YES"}});
    const std::vector<SystemSound::Request> both = {
        {SystemSound::Request::Kind::Sound, Util::kNewMessageSound},
        {SystemSound::Request::Kind::Vibration, ""}};
    Util::playSound();
    EXPECT_EQ(SystemSound::requests(), both);

    loop.advance(core::seconds(0.5));
    Util::playSound();
    loop.advance(core::seconds(0.5));
    Util::playSound(); // one second after the first, but only half a second after the last
    EXPECT_EQ(SystemSound::requests().size(), 2u) << "a steady stream stays silent";
    // The time of the last call is kept on the user record.
    EXPECT_FALSE(user->playSoundTime.empty());

    loop.advance(core::seconds(1.0));
    Util::playSound();
    EXPECT_EQ(SystemSound::requests().size(), 4u);
}

// s1 gates both; s2 enables the sound and s3 the vibration; a missing key or a nil dictionary
// counts as off.
TEST_F(UtilTest, AlertSoundFollowsTheSettings) {
    const struct {
        Value settings;
        bool sound, vibration;
    } cases[] = {
        {Value::object({{"s1", "NO"}, {"s2", "YES"}, {"s3", "YES"}}), false, false},
        {Value::object({{"s1", "YES"}, {"s2", "YES"}, {"s3", "NO"}}), true, false},
        {Value::object({{"s1", "YES"}, {"s2", "NO"}, {"s3", "YES"}}), false, true},
        {Value::object({{"s1", "YES"}}), false, false},
        {Value(), false, false},
    };
    for (const auto& c : cases) {
        SystemSound::clearRequests();
        user->settingDic = c.settings;
        Util::playSound();
        // Advancing two seconds keeps the throttle from silencing the next case.
        loop.advance(core::seconds(2));
        bool sound = false, vibration = false;
        for (const auto& r : SystemSound::requests())
            (r.kind == SystemSound::Request::Kind::Sound ? sound : vibration) = true;
        EXPECT_EQ(sound, c.sound) << c.settings.describe();
        EXPECT_EQ(vibration, c.vibration) << c.settings.describe();
    }
}

// Each setter stores the key under the uid as text, whether the uid came as a number or text,
// replaces an existing entry, and writes the whole map to its own plist file.
TEST_F(UtilTest, PictureKeyMapsAreWrittenWhole) {
    foundation::TemporaryDirectory dir;
    user->paths().chatPersonIconPath = dir.file("icon_uid.plist");
    user->paths().chatPersonCoverPath = dir.file("cover_uid.plist");
    user->contacts().chatPersonIconDic = Value::object({{"1001", "old"}});

    Util::setIconKey("k2", Value(1002));
    Util::setIconKey("k1", "1001");
    // With no key nothing is stored, so uid 1003 is absent from the expected map.
    Util::setIconKey(Value(), Value(1003)); // a missing key is not stored
    Util::setCoverKey("c9", Value(1002));

    const Value icons = Value::object({{"1001", "k1"}, {"1002", "k2"}});
    EXPECT_EQ(user->contacts().chatPersonIconDic, icons);
    EXPECT_EQ(foundation::PropertyList::readFile(user->paths().chatPersonIconPath).valueOr(Value()), icons);
    EXPECT_EQ(foundation::PropertyList::readFile(user->paths().chatPersonCoverPath).valueOr(Value()),
              Value::object({{"1002", "c9"}}));
}

TEST_F(UtilTest, CircleRowsBindTheirValuesOnTheUsersSchema) {
    // Without a database the inserts do nothing (and do not crash).
    Util::insertPingLun(1, 2, 3, "x", "n", "c", "t");

    // The user's own database, with its keys and unique columns.
    user->identity().uid = "1001";
    // Opening the user database needs the uid set above; createDBTable makes the tables, after
    // which user->db holds the connection used below.
    UserDatabase files(user);
    ASSERT_TRUE(files.dataBase());
    files.createDBTable();
    auto db = user->db;
    // Quotes, a semicolon, a comment marker and a placeholder character must come back unchanged,
    // which shows the values are bound and not pasted into the SQL.
    const std::string tricky = "it's a \"post\"; DROP TABLE Blog; -- ?";
    const Value files1(foundation::Data{1, 2, 3});

    // Two inserts for post 7 leave one row holding the later content; the files data comes back
    // equal.
    Util::insertBlogData(7, 1001, "王", "nick", "icon", "cover", 1, tricky, files1, 1, "2016-05-01 08:00:00");
    Util::insertBlogData(7, 1001, "王", "nick", "icon", "cover", 1, "replaced", files1, 1,
                         "2016-05-01 08:00:00");
    Util::insertBlogData(8, 1001, "王", "nick", "icon", "cover", 1, "another", files1, 1,
                         "2016-05-01 08:00:00");
    // Post 8 given as a number and then as text hits the same row, stored as the integer 8.
    Util::insertPersonalBlogData(8, 1001, "王", "nick", "icon", 1, tricky, files1, "2016-05-01 08:00:00");
    Util::insertPersonalBlogData("8", 1001, "王", "nick", "icon", 1, "the same post", files1,
                                 "2016-05-01 08:00:00");

    auto blog = db->query("SELECT postId, content, files FROM Blog ORDER BY postId");
    ASSERT_TRUE(blog);
    ASSERT_EQ(blog->size(), 2u) << "INSERT OR REPLACE keeps one row per post";
    EXPECT_EQ((*blog)[0]["content"].text(), "replaced");
    EXPECT_EQ((*blog)[0]["files"], files1);
    EXPECT_EQ((*blog)[1]["content"].text(), "another");
    auto personal = db->query("SELECT postId, content FROM personalBlog");
    ASSERT_TRUE(personal);
    ASSERT_EQ(personal->size(), 1u) << "a post id as text is the same key";
    EXPECT_EQ((*personal)[0]["postId"], Value(8));
    EXPECT_EQ((*personal)[0]["content"].text(), "the same post");

    // A comment is one row per comment id, and one per writer and time as well.
    struct Comment {
        int pinglunId;
        int uid;
        const char* sendTime;
        const char* content;
    };
    // Trace of the unique columns: the second 70 replaces the first; 71 differs in writer, so it
    // stays; 73 has the same writer and time as 72 and replaces it, so 72 is missing from the
    // result.
    const Comment comments[] = {
        {70, 1002, "2016-05-01 09:00:00", "first"},
        {70, 1002, "2016-05-01 09:00:00", "edited"},       // the same comment again
        {71, 1003, "2016-05-01 09:00:00", "other writer"}, // another writer at the same time
        {72, 1002, "2016-05-01 09:05:00", "later"},
        {73, 1002, "2016-05-01 09:05:00", "same second"}, // the same writer and time
    };
    for (const auto& c : comments)
        Util::insertPingLun(7, c.pinglunId, c.uid, "李", "lee", c.content, c.sendTime);
    Util::insertPingLun(7, 74, 1004, "李", "lee", tricky, "2016-05-01 09:10:00");
    auto rows = db->query("SELECT pinglunId, content FROM PingLunList ORDER BY pinglunId");
    ASSERT_TRUE(rows);
    std::vector<std::pair<std::int64_t, std::string>> got;
    for (const auto& row : *rows)
        got.emplace_back(row["pinglunId"].integerValue(), row["content"].text());
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::string>>{
                       {70, "edited"}, {71, "other writer"}, {73, "same second"}, {74, tricky}}));
}

// Status 0 shows one toast and returns false without posting; status 2 returns true, posts
// "reconnectSocket" and adds no toast.
TEST_F(UtilTest, ToastOrReconnectByNetworkStatus) {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    std::vector<std::string> posted;
    // Serves only as the owner object that the observer is registered under.
    auto owner = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        owner, "reconnectSocket", [&](const foundation::Notification& n) { posted.push_back(n.name); });

    user->connection().networkStatus = 0;
    EXPECT_FALSE(Util::toastOrReconnectNetwork());
    auto toasts = Toast::toastsOn(*window);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->message(), "无法连接网络");
    EXPECT_TRUE(posted.empty());

    user->connection().networkStatus = 2;
    EXPECT_TRUE(Util::toastOrReconnectNetwork());
    EXPECT_EQ(posted, std::vector<std::string>{"reconnectSocket"});
    EXPECT_EQ(Toast::toastsOn(*window).size(), 1u);
}

// Status 1 raises no alert; status 0 raises an alert with one button, and pressing it dismisses
// the alert.
TEST_F(UtilTest, UnreachableNetworkAlertsWithOneButton) {
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    ui::test::Driver driver(window);

    user->connection().networkStatus = 1;
    EXPECT_FALSE(Util::alertIfNetworkUnreachable());
    // Lets the alert presentation run before the driver inspects the window.
    driver.settle();
    EXPECT_FALSE(driver.hasAlert());

    user->connection().networkStatus = 0;
    EXPECT_TRUE(Util::alertIfNetworkUnreachable());
    driver.settle();
    ASSERT_TRUE(driver.hasAlert());
    EXPECT_TRUE(driver.exists("AlertView/'网络无法连接，无法完成本操作'"));
    EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"确定"});
    EXPECT_TRUE(driver.pressAlertButton(0));
    EXPECT_FALSE(driver.hasAlert());
}

// Known identifiers map through the table; unknown ones, the empty one included, come back
// unchanged.
TEST(DeviceModel, NamesFromTheTableAndUnknownIdentifiersUnchanged) {
    const struct {
        const char *id, *name;
    } cases[] = {
        {"x86_64", "Simulator"},     {"iPhone3,2", "iPhone 4"},  {"iPhone8,2", "iPhone 6s Plus"},
        {"iPad2,4", "iPad 2"},       {"iPad2,5", "iPad Mini"},   {"iPad4,9", "iPad mini 3"},
        {"iPod7,1", "iPod Touch 6"}, {"iPhone9,1", "iPhone9,1"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Util::deviceModelName(c.id), c.name) << c.id;
    // The identifier of the host running the test must be non-empty.
    EXPECT_FALSE(Util::getDeviceModel().empty());
}

// Pack then unpack gives an equal value; bytes that are not an archive, or no bytes, give nothing
// rather than a value.
TEST(DataPackerTest, ArchivesRoundTripAndGarbageGivesNothing) {
    const Value list =
        Value::array({Value::object({{"uid", 1002}, {"xm", "李雷"}, {"tags", Value::array({"a"})}})});
    EXPECT_EQ(DataPacker::dataUnpack(DataPacker::dataPack(list)), list);
    EXPECT_TRUE(DataPacker::dataUnpack(foundation::Data{'n', 'o', 't'}).isNothing());
    EXPECT_TRUE(DataPacker::dataUnpack(foundation::Data{}).isNothing());
}

// The first block runs on the phone idiom and the second on the pad idiom; reset brings back the
// phone idiom, so the order is pad, then phone.
TEST(DataPackerTest, PhoneOrTabletBlock) {
    std::vector<std::string> ran;
    auto run = [&] {
        DataPacker::isiPhoneBlock([&] { ran.push_back("phone"); }, [&] { ran.push_back("pad"); });
    };
    ui::Screen::main().setIdiom(ui::UserInterfaceIdiom::Pad);
    EXPECT_FALSE(DataPacker::isiPhone());
    run();
    ui::Screen::main().reset();
    EXPECT_TRUE(DataPacker::isiPhone());
    run();
    EXPECT_EQ(ran, (std::vector<std::string>{"pad", "phone"}));
}

// Records go into the group listing the first letter of their key: "a#" under "a", "（b）" counted
// as "b" and sorted after "b", and "x" under no group is dropped; a group that matches nothing
// stays as an empty array.
TEST(DataPackerTest, GroupsRecordsInTheOrderOfTheKeyTexts) {
    auto record = [](const char* name) { return Value::object({{"name", name}}); };
    const Value records =
        Value::array({record("b"), record("a#"), record("c"), record("x"), record("（b）")});
    const Value groups = Value::array({Value::array({"a", "b"}), Value::array({"c"}), Value::array({"z"})});

    const Value expected = Value::array({Value::array({record("a#"), record("b"), record("（b）")}),
                                         Value::array({record("c")}), Value::array({})});
    EXPECT_EQ(DataPacker::sortArr(records, groups, "name"), expected);
}

// Full-width and half-width punctuation, blanks, tabs and underscores are all removed, while
// letters and ideographs stay.
TEST(DataPackerTest, RemovesEverySpecialCharacter) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"（王小明）", "王小明"},
        {"《》【】「」『』,.？、 ~￥#&<>()[]{}^@/￡¤|§¨￠￢￣*——+$_€\t", ""},
        {"A.B C_D", "ABCD"},
        {"李雷", "李雷"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataPacker::RemoveSpecialCharacter(c.in), c.out) << c.in;
}

// Under 60 seconds gives seconds, under 3600 minutes, under 86400 hours, under 172800 "yesterday"
// with the clock time, and from 172800 on the given date format; 86400 and 172799 seconds ago show
// the clock time of now and one second later.
TEST_F(UtilTest, RelativeTimeTexts) {
    ASSERT_TRUE(foundation::setDefaultTimeZone("Asia/Shanghai"));
    const foundation::Date now{std::chrono::seconds(1462233600)}; // 2016-05-03 08:00:00 local
    foundation::setCurrentDateForTesting(now);
    const struct {
        long secondsAgo;
        const char* text;
    } cases[] = {
        {5, "5秒前"},
        {59, "59秒前"},
        {60, "1分前"},
        {3599, "59分前"},
        {3600, "1小前"},
        {86399, "23小前"},
        {86400, "昨天 08:00:00"},
        {172799, "昨天 08:00:01"},
        {172800, "2016-05-01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataPacker::compareCurrentTime(now - std::chrono::seconds(c.secondsAgo), "yyyy-MM-dd"),
                  c.text)
            << c.secondsAgo;
}

// newFromFile creates a missing file, returns an empty dictionary and remembers that path for
// every later write, whichever dictionary is written.
TEST_F(PlistFileDictionaryTest, WritesToTheRememberedPath) {
    foundation::TemporaryDirectory dir;
    const std::string first = dir.file("appInfo.plist");
    const std::string second = dir.file("other.plist");

    Value a = PlistFileDictionary::newFromFile(first);
    EXPECT_TRUE(a.isDictionary() && a.empty());
    EXPECT_TRUE(foundation::FileManager::exists(first)) << "a missing file is made at once";
    ASSERT_TRUE(PlistFileDictionary::setObjectForFile(a, "v", "k"));
    EXPECT_EQ(PlistFileDictionary::newFromFile(first), Value::object({{"k", "v"}}));

    // One path for all: after another load, changes of the first dictionary go there.
    Value b = PlistFileDictionary::newFromFile(second);
    // Removing from a writes a's contents to the second path, the one remembered last, so the
    // first file keeps its entry.
    ASSERT_TRUE(PlistFileDictionary::removeObjectForKeyForFile(a, "k"));
    EXPECT_EQ(PlistFileDictionary::rememberedPath(), second);
    EXPECT_TRUE(foundation::PropertyList::readFile(second).valueOr(Value()).empty());
    EXPECT_EQ(foundation::PropertyList::readFile(first).valueOr(Value()), Value::object({{"k", "v"}}));

    // A nil object is refused and nothing is written.
    EXPECT_FALSE(PlistFileDictionary::setObjectForFile(b, Value(), "k")) << "no object cannot be stored";

    // A file that is not a dictionary is not overwritten.
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(first, std::string_view("not a list")));
    EXPECT_TRUE(PlistFileDictionary::newFromFile(first).empty());
    EXPECT_EQ(foundation::FileManager::readTextFile(first).valueOr(""), "not a list");
}

} // namespace
