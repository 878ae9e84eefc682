// The nickname, full-name and gender editors on the manual clock: what each accepts, what
// it sends, and what an answer changes.

#include "me/EditGenderViewController.h"
#include "me/EditNickViewControlle.h"
#include "me/EditXmViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "tests/app/me/centre_fixture.h"

namespace me_test {
namespace {

// Each case: the text typed, and either the alert or the value sent.
struct TextCase {
    // The raw keystrokes, with leading, trailing and inner whitespace and symbols left as typed.
    std::string typed;
    std::string alert; // "" when it is sent
    // The value expected under the field's key in the update's data, after whitespace is trimmed
    // and collapsed; "" when an alert is expected.
    std::string sent;
};

// Runs each editor through its real text field, confirm button and HUD; the window, driver, fake
// server and session come from the inherited fixture.
class FieldEditors : public CentreTest {
protected:
    // The editor pushed over a root that stands for the personal centre.
    template <class T> std::shared_ptr<T> open(Value valueDic) {
        // A plain controller stands in as root, so after an answer the test can tell whether the
        // editor popped back or stayed on top.
        show(std::make_shared<ui::ViewController>());
        auto editor = std::make_shared<T>(std::move(valueDic));
        // Pushed without animation and settled, so the editor's text field exists and holds the
        // value from valueDic before a test reads it.
        nav->pushViewController(editor, false);
        driver->settle();
        return editor;
    }
    // Types the text in place of the field's and confirms; the check runs 0.55 s later.
    void submit(EditTextViewController& editor, const std::string& text) {
        // Clearing first makes the typed text replace the prefilled value instead of being added
        // to it.
        editor.textField()->setText("");
        ASSERT_TRUE(driver->tap(editor.textField()));
        ASSERT_TRUE(driver->type(text));
        ASSERT_TRUE(driver->tap(editor.confirmBtn()));
        // Right after confirm the keyboard is gone, the HUD is up and the button is disabled; the
        // alert cases later check that these are undone.
        EXPECT_FALSE(driver->keyboardVisible());
        EXPECT_TRUE(editor.HUD());
        EXPECT_FALSE(editor.confirmBtn()->isEnabled());
        // Advancing by exactly kCheckDelay runs the delayed check; before that, no alert has shown
        // and no request has been sent.
        driver->advance(EditTextViewController::kCheckDelay);
    }
    // Each text typed gets its alert, or is sent (as the field then shows it).
    void checkTexts(EditTextViewController& editor, const char* key, const std::vector<TextCase>& cases);
    // What the last "/UpdateUser" sent as its data.
    Value sentData() const {
        // Only bodies since the last clearRequests() count; when none was sent this returns an
        // empty Value, which the alert cases test with isNothing().
        const auto bodies = http->bodies("/v2/UpdateUser");
        return bodies.empty() ? Value() : bodies.back()["data"];
    }
};

void FieldEditors::checkTexts(EditTextViewController& editor, const char* key,
                              const std::vector<TextCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears earlier requests so sentData() reflects this case alone, then lets time pass so
        // leftovers of the previous case have run out.
        http->clearRequests();
        driver->advance(2);
        submit(editor, c.typed);
        // Both callers answer err 5, so a sent value leaves the editor on top and it can be reused
        // for the next case after settle() delivers the answer.
        if (c.alert.empty()) {
            EXPECT_EQ(alertText(), "");
            EXPECT_EQ(sentData()[key].stringValue(), c.sent);
            EXPECT_EQ(editor.textField()->text(), c.sent) << "the field shows what is sent";
            driver->settle();
        } else {
            EXPECT_EQ(alertText(), "|" + c.alert);
            EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"我知道了"});
            EXPECT_TRUE(sentData().isNothing());
            // A rejected text gives control back: the button works again and the HUD is gone, so
            // the user can edit and retry.
            EXPECT_TRUE(editor.confirmBtn()->isEnabled());
            EXPECT_FALSE(editor.HUD());
            // The alert is dismissed before the next case, because an alert still up would block
            // taps.
            ASSERT_TRUE(driver->pressAlertButton(0));
        }
    }
}

TEST_F(FieldEditors, TheNicknameIsCollapsedAndCheckedAsSent) {
    // err 5 keeps the editor open through every case, so one editor serves the whole list.
    answer("/v2/UpdateUser", R"({"err":5})");
    auto editor = open<EditNickViewControlle>(Value::object({{"nick", "洋洋妈"}}));
    EXPECT_EQ(editor->textField()->text(), "洋洋妈");
    const std::string kLength = "昵称长度要求为2～16个字";
    const std::string kEmoji = "请勿输入特殊字符";
    const std::vector<TextCase> cases = {
        {"   ", "没有输入内容，请重新填写", ""},
        {" a ", kLength, ""},
        {"  ab  ", "", "ab"},
        {"a\tb\u3000c", "", "a b c"},
        {"a\u00A0\u00A0b", "", "a b"},
        {std::string(16, 'x'), "", std::string(16, 'x')},
        {std::string(17, 'x'), kLength, ""},
        {"x", kLength, ""},
        {"ab\u2764", kEmoji, ""},
        {"ab1\u20E3", kEmoji, ""},
        {"ab\U0001F600", kEmoji, ""},
        {"ab\u00A9", kEmoji, ""},
        {"王小明", "", "王小明"},
    };
    checkTexts(*editor, "nick", cases);
}

TEST_F(FieldEditors, TheFullNameFollowsItsPattern) {
    answer("/v2/UpdateUser", R"({"err":5})");
    user->identity().utype = Value(1);
    auto editor = open<EditXmViewController>(Value::object({{"xm", "刘洋"}}));
    const std::string kRule = "请输入有效的真实姓名，长度为2～16个汉字或2～32个字母";
    // Letters may hold inner spaces, which collapse ("  Li   Lei " is sent as "Li Lei"). A space
    // between Chinese characters, a single Chinese character and Chinese mixed with letters all
    // draw the rule alert.
    const std::vector<TextCase> cases = {
        {"Li Lei", "", "Li Lei"}, {" Li   Lei ", "", "Li Lei"}, {"张 三", kRule, ""},
        {"张", kRule, ""},        {"张Li", kRule, ""},          {"张三", "", "张三"},
    };
    checkTexts(*editor, "xm", cases);
}

TEST_F(FieldEditors, TextEditorsSendTheirKeysAndApplyOnlyWhatTheServiceTook) {
    const struct {
        bool nick;
        // nullopt makes the fake server fail the transport, so no answer arrives at all.
        std::optional<std::string> answer;
        const char* toast; // on the editor, when it stays
    } cases[] = {
        {true, R"({"err":5})", "昵称修改失败"},
        {true, std::nullopt, nullptr},
        {false, R"({"err":5})", "本次操作失败，请重试"},
        {false, std::nullopt, nullptr},
        {true, R"({"err":0})", nullptr},
        {false, R"({})", nullptr},
    };
    // Expected by the table: err 5 stays with a toast that differs between the two editors, a
    // transport failure stays silently, and both {"err":0} and {} are taken as success.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.nick ? "nick " : "xm ") + c.answer.value_or("failure"));
        answer("/v2/UpdateUser", c.answer);
        http->clearRequests();
        posted.clear();
        // Held through the base class so submit() and the checks below serve both editors alike.
        std::shared_ptr<EditTextViewController> editor;
        if (c.nick)
            editor = open<EditNickViewControlle>(Value::object({{"nick", user->identity().nickname}}));
        else
            editor = open<EditXmViewController>(Value::object({{"xm", user->identity().xm}}));
        const std::string value = c.nick ? "新昵称" : "新名字";
        // Holding the request keeps it pending, so the body can be read before any answer changes
        // the session.
        http->hold("/v2/UpdateUser");
        submit(*editor, value);
        // The update carries the whole profile from the session (icon, number, nickname, full
        // name) with only the edited field replaced.
        Value expected = Value::object({{"icon", "icon-old"},
                                        {"sjhm", "13900000001"},
                                        {"nick", user->identity().nickname},
                                        {"xm", user->identity().xm}});
        // Captured before the answer is released, to prove later that a failure leaves the session
        // untouched.
        const std::string oldNick = user->identity().nickname;
        const std::string oldXm = user->identity().xm;
        if (c.nick) {
            expected.set("nick", value);
            // Only the nickname update adds xbm, expected as "1" here.
            expected.set("xbm", "1");
        } else {
            expected.set("xm", value);
        }
        EXPECT_EQ(sentData(), expected);
        // The ssid travels at the top of the body, beside data rather than inside it.
        EXPECT_EQ(http->bodies("/v2/UpdateUser").back()["ssid"].stringValue(), kSsid);
        http->release();
        driver->settle();
        EXPECT_FALSE(editor->HUD());
        // Applied only when an answer arrived and no toast is expected, i.e. the err 0 and {}
        // cases.
        const bool applied = c.answer && !c.toast;
        if (!applied) {
            EXPECT_EQ(nav->topViewController(), editor) << "the editor stays";
            EXPECT_EQ(toastsOver(*editor->view()),
                      c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
            EXPECT_EQ(user->identity().nickname, oldNick);
            EXPECT_EQ(user->identity().xm, oldXm);
            EXPECT_TRUE(posted.empty());
            // Cached rows read "uid=value": 2001 is the session's uid and 3001 another user, and
            // after a failure both keep their old values.
            EXPECT_EQ(column("Blog", "nick"), (std::vector<std::string>{"2001=旧昵称", "3001=旧昵称"}));
            EXPECT_EQ(column("Blog", "xm"), (std::vector<std::string>{"2001=旧名", "3001=旧名"}));
            // Lets the failure toast run out before the next case opens another editor.
            driver->advance(2);
            continue;
        }
        // 0.4 s lets the pop slide to its end before the top of the stack is checked.
        driver->advance(0.4);
        EXPECT_NE(nav->topViewController(), editor) << "the editor has gone back";
        EXPECT_EQ(toasts(), std::vector<std::string>{"修改成功"});
        if (c.nick) {
            EXPECT_EQ(user->identity().nickname, value);
            // Only rows whose uid is the session's 2001 are rewritten; the 3001 row keeps its old
            // name.
            EXPECT_EQ(column("Blog", "nick"), (std::vector<std::string>{"2001=新昵称", "3001=旧昵称"}));
            EXPECT_EQ(column("PingLunList", "nick"),
                      (std::vector<std::string>{"2001=新昵称", "3001=旧昵称"}));
            // A nickname change posts two notifications in this order, while a full-name change
            // posts only the first.
            EXPECT_EQ(posted, (std::vector<std::string>{"editInfoReloadData", "updateDatasource"}));
        } else {
            EXPECT_EQ(user->identity().xm, value);
            EXPECT_EQ(column("Blog", "xm"), (std::vector<std::string>{"2001=新名字", "3001=旧名"}));
            EXPECT_EQ(posted, std::vector<std::string>{"editInfoReloadData"});
        }
        driver->advance(3);
    }
}

TEST_F(FieldEditors, OfflineOrWithoutAValueTheEditorsSayWhy) {
    auto nick = open<EditNickViewControlle>(Value::object({{"nick", "洋洋妈"}}));
    // Offline is checked before anything is sent and answered with an alert that has a single
    // button.
    user->connection().networkStatus = 0;
    submit(*nick, "新昵称");
    EXPECT_EQ(alertText(), "|无法连接到网络，请稍后再试");
    EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"确定"});
    ASSERT_TRUE(driver->pressAlertButton(0));
    user->connection().networkStatus = 2;
    // An empty ssid draws a different alert from being offline; neither case sends a request, as
    // the posts() check below confirms.
    user->setSsid("");
    auto xm = open<EditXmViewController>(Value::object({{"xm", "刘洋"}}));
    submit(*xm, "新名字");
    EXPECT_EQ(alertText(), "|无法连接到服务器，请稍后再试");
    ASSERT_TRUE(driver->pressAlertButton(0));
    EXPECT_TRUE(posts().empty());

    // A value the session lacks is left out alone; the others still go.
    user->setSsid(kSsid);
    // An empty number is dropped from the body: the expected data below has no "sjhm", yet the
    // rest is still sent.
    user->identity().sjhm = "";
    answer("/v2/UpdateUser", R"({"err":0})");
    nick = open<EditNickViewControlle>(Value::object({{"nick", "洋洋妈"}}));
    submit(*nick, "新昵称");
    EXPECT_EQ(sentData(),
              Value::object({{"icon", "icon-old"}, {"nick", "新昵称"}, {"xm", "刘洋"}, {"xbm", "1"}}));
}

TEST_F(FieldEditors, TheGenderIsSentOnATapAndStoredWhenTaken) {
    auto editor = open<EditGenderViewController>(Value::object({}));
    EXPECT_EQ(editor->title(), "选择性别");
    // With no xbm in valueDic the male mark shows, and the editor writes 1 into its own valueDic.
    EXPECT_TRUE(editor->img1()->isHighlighted()) << "no gender shows the male mark";
    EXPECT_FALSE(editor->img2()->isHighlighted());
    EXPECT_EQ(editor->valueDic()["xbm"], Value(1));

    const struct {
        std::optional<std::string> answer;
        bool stored;
    } cases[] = {{R"({"err":5})", false}, {std::nullopt, false}, {R"({"err":0})", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("failure"));
        answer("/v2/UpdateUser", c.answer);
        http->clearRequests();
        http->hold("/v2/UpdateUser");
        // A tap sends at once, with no confirm step and no delay, unlike the text editors.
        ASSERT_TRUE(driver->tap(editor->button(2)));
        // The mark switches on the tap, before any answer, and stays switched whatever the answer.
        EXPECT_TRUE(editor->img2()->isHighlighted());
        EXPECT_FALSE(editor->img1()->isHighlighted());
        EXPECT_TRUE(editor->HUD());
        // The controller stores xbm as the number 1, but the update sends it as the string "2".
        EXPECT_EQ(sentData(), Value::object({{"icon", "icon-old"},
                                             {"sjhm", "13900000001"},
                                             {"nick", "洋洋妈"},
                                             {"xm", "刘洋"},
                                             {"xbm", "2"}}));
        http->release();
        driver->settle();
        EXPECT_FALSE(editor->HUD());
        // Only err 0 writes the new gender to the session; err 5 and a transport failure leave
        // "1".
        EXPECT_EQ(user->identity().xbm, c.stored ? "2" : "1");
        if (!c.stored) {
            EXPECT_EQ(toastsOver(*editor->view()), c.answer ? std::vector<std::string>{"本次操作失败，请重试"}
                                                            : std::vector<std::string>{});
            EXPECT_EQ(nav->topViewController(), editor);
            EXPECT_TRUE(posted.empty());
            driver->advance(2);
        }
    }
    // The last case succeeded, so the editor pops back and the success toast shows.
    driver->advance(0.4);
    EXPECT_NE(nav->topViewController(), editor);
    EXPECT_EQ(toasts(), std::vector<std::string>{"修改成功"});
    EXPECT_EQ(posted, std::vector<std::string>{"editInfoReloadData"});
}

// Only the network and the session are needed: a value the session holds empty (a new
// account has no head picture) is left out of the update, and the service keeps its own.
TEST_F(FieldEditors, TheGenderEditorNeedsTheNetworkAndTheSessionOnly) {
    // The full body when nothing is lacking; each case below removes the key it blanked.
    const Value all = Value::object(
        {{"icon", "icon-old"}, {"sjhm", "13900000001"}, {"nick", "洋洋妈"}, {"xm", "刘洋"}, {"xbm", "1"}});
    const struct {
        const char* what;
        std::function<void()> lack;
        const char* leftOut; // nullptr: nothing is sent
    } cases[] = {
        {"offline", [this] { user->connection().networkStatus = 0; }, nullptr},
        {"no session", [this] { user->setSsid(""); }, nullptr},
        {"no head picture", [this] { user->setIcon(""); }, "icon"},
        {"no number", [this] { user->identity().sjhm = ""; }, "sjhm"},
        {"no nickname", [this] { user->identity().nickname = ""; }, "nick"},
        {"no full name", [this] { user->identity().xm = ""; }, "xm"},
    };
    answer("/v2/UpdateUser", R"({"err":0})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restores the whole session, because the previous case's lack() blanked one
        // field.
        user->connection().networkStatus = 2;
        user->setSsid(kSsid);
        user->setIcon("icon-old");
        user->identity().sjhm = "13900000001";
        user->identity().nickname = "洋洋妈";
        user->identity().xm = "刘洋";
        // The session holds "2" so that tapping button 1 is a real change.
        user->identity().xbm = "2";
        http->clearRequests();
        // The wait is skipped before the first case, when no window and driver may have been shown
        // yet.
        driver ? driver->advance(2) : void();
        c.lack();
        auto editor = open<EditGenderViewController>(Value::object({{"xbm", "2"}}));
        EXPECT_TRUE(editor->img2()->isHighlighted());
        ASSERT_TRUE(driver->tap(editor->button(1)));
        EXPECT_TRUE(editor->img1()->isHighlighted()) << "the tapped mark stays";
        // Offline or without a session the gender editor sends nothing and shows the generic
        // failure toast, not an alert as the text editors do.
        if (!c.leftOut) {
            EXPECT_EQ(toastsOver(*editor->view()), std::vector<std::string>{"本次操作失败，请重试"});
            EXPECT_TRUE(posts().empty());
            EXPECT_EQ(nav->topViewController(), editor);
            continue;
        }
        Value expected = all;
        // A blank value is left out of the body instead of being sent empty.
        expected.erase(c.leftOut);
        EXPECT_EQ(sentData(), expected);
        driver->settle();
        // Once the answer settles, the gender is stored and the editor has popped.
        EXPECT_EQ(user->identity().xbm, "1");
        EXPECT_NE(nav->topViewController(), editor) << "the editor has gone back";
    }
}

} // namespace
} // namespace me_test
