#include "home/FDEtailViewController.h"
#include "home/NoticeActions.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/PhotoBrowser.h"
#include "tests/app/home/home_screen_fixture.h"

namespace home_test {
namespace {

using school::FDEtailViewController;

enum class Opens { Nothing, Detail, WebPage, NewFriends, Pictures };

struct ActionCase {
    const char* name;
    int operationType;
    Value msg;
    Opens opens = Opens::Nothing;
    std::optional<std::string> url{};    // the web page's address
    std::string html{};                  // the web page's text
    std::optional<std::string> system{}; // handed to the system
    std::string logged{};                // a line the log holds (a part of it)
    std::vector<std::string> pictures{}; // the addresses the photo browser shows
    std::string alert{};                 // title and message of the alert that shows
};

const std::string kNativeAlert =
    std::string(school::NoticeActions::kNativeAppTitle) + "|" + school::NoticeActions::kNativeAppMessage;

Value app(const Value& fields) {
    return Value::object({{"app", fields}});
}
Value open(const std::string& ui, const Value& data = Value::object({})) {
    return Value::object({{"open", Value::object({{"ui", ui}, {"data", data}})}});
}

std::vector<ActionCase> actionCases() {
    const std::string ssid = "ssid-of-the-session";
    return {
        {"Nothing", 0, Value::object({}), Opens::Nothing, {}, {}, {}, "do nothing!"},
        {"WebAppOfTheService",
         1,
         app(Value::object({{"platform", "web"}, {"openUrl", kWebServer + "/web/homework?token=old&x=1"}})),
         Opens::WebPage,
         kWebServer + "/web/homework?token=" + ssid + "&x=1",
         {},
         {},
         "open the app!"},
        {"WebAppWithoutEquals", 1,
         app(Value::object({{"platform", "web"}, {"openUrl", kWebServer + "/web/plain?token"}})),
         Opens::WebPage, kWebServer + "/web/plain?token=" + ssid},
        {"WebAppElsewhereOpensWithoutTheSession",
         1,
         app(Value::object({{"platform", "web"}, {"openUrl", "http://apps.example.com/app?sid=1"}})),
         Opens::WebPage,
         "http://apps.example.com/app?sid=1",
         {},
         {},
         "http://apps.example.com/app?sid=1"},
        {"WebAppOfAnotherScheme", 1,
         app(Value::object({{"platform", "web"}, {"openUrl", "javascript:alert(1)"}})), Opens::Nothing},
        // A native app says what it is, titled by its name.
        {"NativeAppByItsStoreAddress",
         1,
         app(Value::object(
             {{"platform", "ios"}, {"name", "口算练习"}, {"iosUrl", "https://store.example/app/1"}})),
         Opens::Nothing,
         {},
         {},
         "https://store.example/app/1",
         "Jump to app store",
         {},
         std::string("口算练习|") + school::NoticeActions::kNativeAppMessage},
        {"NativeAppWithAShortAddress",
         1,
         app(Value::object({{"platform", "ios"}, {"iosUrl", "http:/x"}})),
         Opens::Nothing,
         {},
         {},
         {},
         {},
         {},
         kNativeAlert},
        {"NativeAppWithAnotherScheme",
         1,
         app(Value::object({{"platform", "ios"}, {"iosUrl", "itms-apps://x/1"}})),
         Opens::Nothing,
         {},
         {},
         {},
         "itms-apps://x/1",
         {},
         kNativeAlert},
        {"Text", 2, open("common.viewText", Value::object({{"title", "通知"}})), Opens::Detail},
        {"Html", 2, open("common.viewHtml", Value::object({{"content", "<p>放假</p>"}})), Opens::WebPage,
         std::nullopt, "<p>放假</p>"},
        {"WebpageOfTheService", 2,
         open("common.viewWebpage", Value::object({{"url", kWebServer + "/notice/7.html"}})), Opens::WebPage,
         kWebServer + "/notice/7.html"},
        {"WebpageElsewhere", 2,
         open("common.viewWebpage", Value::object({{"url", "https://news.example/7"}})), Opens::WebPage,
         "https://news.example/7"},
        {"WebpageOfAnotherScheme",
         2,
         open("common.viewWebpage", Value::object({{"url", "file:///etc/passwd"}})),
         Opens::Nothing,
         {},
         {},
         {},
         "file:///etc/passwd"},
        {"NewFriends", 2, open("chat.contact.new"), Opens::NewFriends},
        {"TheCategoryPagesKeyOpensThemToo", 2, open("chat.contact.newFriend"), Opens::NewFriends},
        {"Images",
         2,
         open("common.viewImages",
              Value::object({{"urls", Value::array({kWebServer + "/banner/1.png", "file:///etc/passwd", 7,
                                                    "https://photos.example/2.png"})}})),
         Opens::Pictures,
         {},
         {},
         {},
         {},
         {kWebServer + "/banner/1.png", "https://photos.example/2.png"}},
        {"ImagesWithoutAddresses", 2, open("common.viewImages"), Opens::Nothing},
        {"NoScreen", 2, Value::object({}), Opens::Nothing},
        {"OtherOperation", 3, open("common.viewText"), Opens::Nothing},
    };
}

class NoticeActionTest : public HomeScreenFixture {};

TEST_F(NoticeActionTest, OpeningANoticeDoesWhatItsOperationSays) {
    auto& screens = recordScreens();
    showHome(2);
    std::int64_t id = 100;
    for (const auto& c : actionCases()) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM NewMenu", {});
        storeNotice(noticeDict(++id, 2, "2016-05-01 08:00:00", c.msg, c.operationType), true);
        home->loadDataFromDB();
        logLines.clear();
        const std::size_t openedBefore = ui::Application::shared().openedURLs().size();
        screens.clear();

        ASSERT_TRUE(tapRow(*home->tabelView(), 2, 0));
        EXPECT_EQ(user->unread().uRdHnt[std::to_string(id)], Value(0)) << "read, whatever it opens";
        auto screen = top();
        // What another feature shows (web pages, friend requests) opens through the seam.
        std::vector<std::string> seamCalls;
        switch (c.opens) {
        case Opens::Nothing:
            EXPECT_EQ(screen, home);
            break;
        case Opens::Detail: {
            auto detail = std::dynamic_pointer_cast<FDEtailViewController>(screen);
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->menu().ID.describe(), std::to_string(id));
            break;
        }
        case Opens::WebPage:
            seamCalls.push_back(c.url ? "webPage(" + *c.url + ")" : "webPageHtml(" + c.html + ")");
            break;
        case Opens::NewFriends:
            seamCalls.push_back("friendRequests()");
            break;
        case Opens::Pictures:
            EXPECT_EQ(screen, home);
            break;
        }
        // The pictures over the window, from the first.
        auto browser = driver->findAs<ui::PhotoBrowser>("PhotoBrowser");
        std::vector<std::string> pictures;
        if (browser) {
            for (const auto& photo : browser->photos())
                pictures.push_back(photo.url);
            EXPECT_EQ(browser->currentPhotoIndex(), 0u);
            browser->hide();
        }
        EXPECT_EQ(pictures, c.pictures);
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
        EXPECT_EQ(alert ? alert->title() + "|" + alert->message() : std::string(), c.alert);
        if (alert) {
            EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"确定"});
            ASSERT_TRUE(driver->pressAlertButton(0));
        }
        EXPECT_EQ(screens.calls(), seamCalls);
        if (!seamCalls.empty()) {
            EXPECT_EQ(screens.openings().back().nav.lock(), homeNav());
        }
        if (screen != home) {
            EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
        }
        const auto& opened = ui::Application::shared().openedURLs();
        if (c.system)
            EXPECT_EQ(opened.back(), *c.system);
        else
            EXPECT_EQ(opened.size(), openedBefore);
        if (!c.logged.empty()) {
            EXPECT_TRUE(anyLogContains(c.logged));
        }
        homeNav()->popToRootViewController(false);
        settle();
    }
}

TEST_F(NoticeActionTest, ANoticeDeletedOnceOpenedLeavesTheTablesAndStillOpens) {
    const Value msg = open("common.viewText", Value::object({{"title", "停课"}, {"subject", "明天停课"}}));
    storeNotice(noticeDict(7, 3, "2016-05-01 09:00:00", msg, 2, "1"));
    storeNotice(noticeDict(8, 3, "2016-05-01 08:00:00"));
    exec("INSERT INTO NewSubMenu (msgid,category) VALUES (?,?)", {7, 3});
    showHome(2);

    ASSERT_TRUE(tapRow(*home->tabelView(), 3, 0));
    auto detail = std::dynamic_pointer_cast<FDEtailViewController>(top());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->menu().ID.describe(), "7");
    EXPECT_EQ(home->model()->NewSchoolMsgArr().size(), 1u);
    EXPECT_TRUE(rows("SELECT msgid FROM NewMenu WHERE msgid=7").empty());
    EXPECT_TRUE(rows("SELECT msgid FROM NewSubMenu WHERE msgid=7").empty());
    EXPECT_EQ(rows("SELECT account FROM UnreadPullMsg WHERE msgid=7").front()["account"], Value(0));

    // Back on the home, the list comes again from the database without it.
    homeNav()->popViewController(false);
    settle();
    EXPECT_EQ(titles(*home->tabelView(), 3), std::vector<std::string>{"标题8"});
}

} // namespace
} // namespace home_test
