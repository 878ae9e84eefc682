// The about page (version, hot-line, the call it offers) and the feedback form: its 240-unit
// limit, the checks, the request with its hash, and the answers. A refused feedback keeps its
// text and the form.

#include "me/aboutViewController.h"
#include "me/reportViewController.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "tests/app/me/me_fixture.h"

namespace me_test {
namespace {

// The about page reads its version from the bundle's CFBundleShortVersionString and shows it with
// a leading "v". Row 1 of section 0 carries the hot-line, and tapping it asks the application to
// open a tel URL. Row 0 pushes the feedback form.
TEST_F(MeTest, TheAboutPageShowsTheVersionAndOffersTheHotLine) {
    foundation::Bundle::main().setInfoDictionary(Value::object({{"CFBundleShortVersionString", "2.0.5"}}));
    auto about = std::make_shared<aboutViewController>();
    show(about);
    EXPECT_TRUE(driver->exists("Label'v2.0.5'"));
    auto hotline = about->table()->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(hotline);
    EXPECT_EQ(hotline->textLabel()->text(), "客服热线");
    EXPECT_EQ(hotline->detailTextLabel()->text(), "400-800-1234");
    ASSERT_TRUE(driver->tap(hotline));
    // Only the one tel URL is recorded, so tapping the row opens the call once, with the number as
    // shown and no extra characters.
    EXPECT_EQ(ui::Application::shared().telephoneURLs(), std::vector<std::string>{"tel://400-800-1234"});

    ASSERT_TRUE(driver->tap(about->table()->cellForRowAtIndexPath({0, 0})));
    // 0.4 seconds lets the push transition finish before the top screen is checked.
    driver->advance(0.4);
    EXPECT_TRUE(std::dynamic_pointer_cast<reportViewController>(nav->topViewController()));
}

// Fixture for the feedback form, which sits one screen above a bare screen so that a successful
// send can pop back to it.
class Feedback : public MeTest {
protected:
    // The time zone is set before the test clock, so the parsed instant and any later formatting
    // of it agree on 08:09 local.
    void SetUp() override {
        MeTest::SetUp();
        // Tuesday 2026-03-17 08:09:10.123 local time: minutes 09 in the month's place too.
        foundation::setDefaultTimeZone("Asia/Shanghai");
        foundation::setCurrentDateForTesting(
            foundation::parseDate("2026-03-17 08:09:10.123", "yyyy-MM-dd HH:mm:ss.SSS"));
        // A screen beneath, for the form to go back to.
        show(std::make_shared<ui::ViewController>());
        form = std::make_shared<reportViewController>();
        // The form is pushed without animation and settled, so each test starts with the form
        // already on top.
        nav->pushViewController(form, false);
        driver->settle();
    }
    // Tap then paste, so the text arrives through the field's input path and is checked against
    // the limit, not set directly.
    void write(const std::string& text) {
        ASSERT_TRUE(driver->tap(form->textfield()));
        ASSERT_TRUE(driver->paste(text));
    }
    // The send button and both pauses.
    void send() {
        ASSERT_TRUE(driver->tap(form->button()));
        // The button is disabled as soon as it is tapped. Advancing by both delays then lets the
        // check and the request happen.
        EXPECT_FALSE(form->button()->isEnabled());
        driver->advance(reportViewController::kSendDelay);
        driver->advance(reportViewController::kReportDelay);
    }
    // The limit and the counter are measured in UTF-16 units, not bytes or characters, so an emoji
    // counts as 2.
    std::size_t length() const { return foundation::text::utf16Length(form->textfield()->text()); }
    bool formShows() const { return nav->topViewController() == form; }

    std::shared_ptr<reportViewController> form;
};

TEST_F(Feedback, AnOverlongTextIsCutTo240UnitsOnceComposingEnds) {
    // A paste of 300 characters: one alert, 240 left.
    write(std::string(300, 'a'));
    EXPECT_EQ(alertText(), "提示|内容不可以超过240个字");
    EXPECT_EQ(length(), 240u);
    EXPECT_EQ(form->countLabel()->text(), "240/240");
    ASSERT_TRUE(driver->pressAlertButton(0));
    EXPECT_FALSE(frontAlert()) << "one alert only";

    // An emoji whose second half is unit 241 stays whole.
    form->textfield()->setText("");
    // The field holds 239 + 2 + 2 units. The cut at 240 would split the emoji, so the whole emoji
    // is kept, leaving 241, and only the "cc" is dropped.
    write(std::string(239, 'b') + "😀" + "cc");
    ASSERT_TRUE(driver->pressAlertButton(0));
    EXPECT_EQ(form->textfield()->text(), std::string(239, 'b') + "😀");
    EXPECT_EQ(length(), 241u);

    // No cut while an input method composes; the commit cuts.
    form->textfield()->setText(std::string(238, 'c'));
    ASSERT_TRUE(driver->tap(form->textfield()));
    // The marked text "zhongwen" adds 8 units for 246 with no cut and no alert. Committing "中文字"
    // gives 238 + 3 = 241, which is cut to 240 and keeps "中文".
    ASSERT_TRUE(driver->compose("zhongwen"));
    EXPECT_FALSE(frontAlert());
    EXPECT_EQ(length(), 246u);
    ASSERT_TRUE(driver->commit("中文字"));
    EXPECT_EQ(alertText(), "提示|内容不可以超过240个字");
    EXPECT_EQ(form->textfield()->text(), std::string(238, 'c') + "中文");
}

TEST_F(Feedback, TheReturnKeyClosesTheKeyboardAndTheCounterFollows) {
    EXPECT_EQ(form->countLabel()->text(), "0/240");
    EXPECT_TRUE(form->placeHolderLabel()->superview());
    ASSERT_TRUE(driver->tap(form->textfield()));
    // The placeholder is removed from its superview when editing begins, even while the text is
    // still empty.
    EXPECT_FALSE(form->placeHolderLabel()->superview()) << "gone once editing begins, even empty";
    ASSERT_TRUE(driver->type("ab"));
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(form->textfield()->text(), "ab");
    EXPECT_FALSE(driver->keyboardVisible());
    // Return closes the keyboard without inserting a line break. A pasted line break is kept and
    // counts, so "ab\n中" reads 4/240.
    write("\n中");
    EXPECT_EQ(form->textfield()->text(), "ab\n中") << "a pasted line break stays";
    EXPECT_EQ(form->countLabel()->text(), "4/240");
}

TEST_F(Feedback, FiveCharactersAfterTrimmingAreSentWithTheHashOfTheTrimmedText) {
    answer("/v2/feedback", R"({"err":0})");
    // After trimming, "     abcd" has 4 characters. This is under the 5-character minimum, so
    // nothing is sent, the button comes back and no HUD is left.
    write("     abcd");
    send();
    EXPECT_EQ(alertText(), "提示|内容不可以全空或者少于5个字");
    EXPECT_TRUE(http->requests().empty());
    EXPECT_TRUE(form->button()->isEnabled());
    EXPECT_FALSE(form->HUD());
    ASSERT_TRUE(driver->pressAlertButton(0));

    form->textfield()->setText("  加夜间模式 \n");
    send();
    // The hash is over the trimmed text followed by the clock as 17 digits, with 09 in the month's
    // place as SetUp notes. The body's content field still holds the untrimmed text.
    const std::string hash = crypto::md5Hex(std::string("加夜间模式") + "20260917080910123");
    ASSERT_EQ(
        http->bodies("/v2/feedback"),
        (std::vector<Value>{Value::object(
            {{"ssid", kSsid}, {"data", Value::object({{"content", "  加夜间模式 \n"}, {"hash", hash}})}})}));
    EXPECT_TRUE(loggedStartingWith("HTTPS Request >>> https://127.0.0.1:8090/v2/feedback"));
    // The request URL is logged, but the ssid value never appears in any log line.
    EXPECT_FALSE(anyLogContains(kSsid));
    driver->settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"反馈成功"});
    driver->advance(0.4);
    // After the success toast, 0.4 seconds lets the pop finish, and the form is no longer on top.
    EXPECT_FALSE(formShows());
}

TEST_F(Feedback, ARefusalAFailureAndNoNetworkKeepTheTextAndTheForm) {
    const std::string text = "希望能看到孩子的课表";
    const struct {
        std::optional<std::string> answer;
        int network;
        const char* alert;
        const char* toast;
    } cases[] = {
        {R"({"err":3})", 2, "反馈失败|", ""},
        {R"({"msg":"no err"})", 2, "反馈失败|", ""},
        {std::nullopt, 2, "|请求失败，请重试", ""},
        {R"({"err":0})", 0, "", "无法连接的服务器"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("transport failure"));
        answer("/v2/feedback", c.answer);
        user->connection().networkStatus = c.network;
        // Requests are cleared each round, so the count below covers only this case. With network
        // status 0 no request is made at all.
        http->clearRequests();
        form->textfield()->setText(text);
        send();
        driver->settle();
        EXPECT_EQ(http->count("/v2/feedback"), c.network ? 1u : 0u);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(toasts(), *c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        EXPECT_FALSE(form->HUD());
        EXPECT_TRUE(form->button()->isEnabled());
        if (*c.alert) {
            ASSERT_TRUE(driver->pressAlertButton("确定"));
        }
        // Three seconds lets any timed dismissal run out. In every case the form stays on top with
        // the same text.
        driver->advance(3);
        EXPECT_TRUE(formShows());
        EXPECT_EQ(form->textfield()->text(), text);
    }
}

} // namespace
} // namespace me_test
