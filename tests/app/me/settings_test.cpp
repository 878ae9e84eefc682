// The message settings: "s1" follows the system's permission each time the first row is
// drawn (opening, a return to the foreground), every switch rewrites "setting.plist", and only
// the text "YES" counts as on.

#include "me/settingsViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/app/me/me_fixture.h"

namespace me_test {
namespace {

// Every call to open() builds a fresh screen, so the permission is read again when it loads.
class Settings : public MeTest {
protected:
    void open() {
        screen = std::make_shared<settingsViewController>();
        show(screen);
    }
    std::shared_ptr<ui::TableViewCell> cell(int section, int row) {
        // Scrolls the row into view and settles before asking for its cell, so rows below the
        // first screen are laid out.
        screen->settings()->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::None, false);
        driver->settle();
        return screen->settings()->cellForRowAtIndexPath({section, row});
    }
    // Finds the first switch among the cell's content subviews, or nullptr when the cell has none.
    static std::shared_ptr<ui::Switch> switchIn(const ui::TableViewCell& c) {
        for (const auto& sub : c.contentView()->subviews())
            if (auto s = std::dynamic_pointer_cast<ui::Switch>(sub)) return s;
        return nullptr;
    }
    std::string firstRowDetail() { return cell(0, 0)->detailTextLabel()->text(); }
    void allow(bool allowed) {
        // Alert stands for granted and None for denied. The first row reads only this setting.
        ui::Application::shared().setUserNotificationTypes(allowed ? ui::UserNotificationType::Alert
                                                                   : ui::UserNotificationType::None);
    }

    std::shared_ptr<settingsViewController> screen;
};

TEST_F(Settings, TheFirstRowFollowsThePermissionAndWritesS1) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "denied");
        allow(allowed);
        open();
        EXPECT_EQ(firstRowDetail(), allowed ? "已开启" : "未开启");
        EXPECT_EQ(settingsFile()["s1"], Value(allowed ? "YES" : "NO"));
        EXPECT_EQ(user->settingDic["s1"], Value(allowed ? "YES" : "NO"));
        EXPECT_FALSE(switchIn(*cell(0, 0))) << "\"s1\" has no switch of its own";

        // Changed in the system settings, then back to the application.
        allow(!allowed);
        // Posting this notification stands in for the system's return to the foreground. The
        // screen then redraws the first row and writes "s1" again.
        foundation::NotificationCenter::defaultCenter().post("AllowedNotification");
        driver->settle();
        EXPECT_EQ(firstRowDetail(), !allowed ? "已开启" : "未开启");
        EXPECT_EQ(settingsFile()["s1"], Value(!allowed ? "YES" : "NO"));
    }
}

// Each tap writes the switch's key at once: the first tap flips it and the second puts it back.
// The file keeps its nine keys, "s1" to "s9".
TEST_F(Settings, EachSwitchRewritesTheFileWithItsKey) {
    open();
    const struct {
        int section;
        int row;
        const char* key;
        const char* title;
    } rows[] = {{1, 0, "s2", "声音"},     {1, 1, "s3", "振动"},     {2, 0, "s4", "学讯通知"},
                {2, 1, "s5", "应用通知"}, {2, 2, "s6", "学校通知"}, {2, 3, "s7", "禾岚通知"},
                {2, 4, "s8", "好友消息"}, {2, 5, "s9", "群组消息"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        auto c = cell(r.section, r.row);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->textLabel()->text(), r.title);
        auto sw = switchIn(*c);
        ASSERT_TRUE(sw);
        const bool was = sw->isOn();
        EXPECT_EQ(was, user->settingDic[r.key] == Value("YES"));
        ASSERT_TRUE(driver->tap(sw));
        EXPECT_EQ(settingsFile()[r.key], Value(was ? "NO" : "YES"));
        ASSERT_TRUE(driver->tap(sw));
        EXPECT_EQ(settingsFile()[r.key], Value(was ? "YES" : "NO"));
        // Nothing else changes a switch: each key is its own.
        EXPECT_EQ(settingsFile().dict().size(), 9u);
    }
}

TEST_F(Settings, OnlyTheTextYesIsOn) {
    // A number, lower-case "yes" and "YES": only the exact text "YES" switches on.
    user->settingDic = Value::object({{"s2", 1}, {"s3", "yes"}, {"s4", "YES"}});
    open();
    const auto& switches = screen->switchers();
    // Index i belongs to key "s" + (i + 1). Index 0 is "s1", whose on state comes from the
    // permission, so it is not checked here.
    ASSERT_EQ(switches.size(), 9u);
    EXPECT_FALSE(switches[1]->isOn()) << "the number 1";
    EXPECT_FALSE(switches[2]->isOn()) << "lower case";
    EXPECT_TRUE(switches[3]->isOn());
    for (std::size_t i = 4; i < switches.size(); ++i)
        EXPECT_FALSE(switches[i]->isOn()) << "a missing key, s" << i + 1;
}

} // namespace
} // namespace me_test
