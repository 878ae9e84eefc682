// The sign-up road on the manual clock: the pad's keys in the registration request, the
// information confirmation, the student's password step, the parents' and teachers' phone
// step, the parent's relation step and the finish step.

#include "common/requests/RegRequest.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/RelationPicker.h"
#include "common/widgets/SmsCodeCountdown.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "signup/RegFinishViewController.h"
#include "signup/RegMainInfoViewCell.h"
#include "signup/RegMainInfoViewController.h"
#include "signup/RegSetParentRelationController.h"
#include "signup/RegSetPasswordViewController.h"
#include "signup/RegSetPhoneNumViewController.h"
#include "tests/app/signup/signup_fixture.h"

#include <functional>

namespace me_test {
namespace {

constexpr const char* kReg = "/v2/reg";
constexpr const char* kSms = "/v2/sms";

// The uid arrives as the number 10205. The success tests expect the session to hold it as the
// string "10205".
std::string regSuccess() {
    return std::string(R"({"state":0,"info":{"ssid":")") + kNewSsid +
           R"(","account":"202404010001","uid":10205}})";
}

// --- The pad in the registration request

TEST(SignUpPad, TheRequestCarriesOnlyTheKeysOfItsUserType) {
    // This pad holds every key any user type uses. For utype 1 the body keeps account, qcode,
    // smscode and relation, renames trueName to "xm", sends the password as its MD5 hex digest,
    // and drops "xbm" even though the pad has it.
    Value pad = Value::object({{"utype", 1},
                               {"account", "13912345678"},
                               {"password", "secret1"},
                               {"qcode", "Q1"},
                               {"smscode", "123456"},
                               {"relation", "妈妈"},
                               {"trueName", "王芳"},
                               {"xbm", 0}});
    EXPECT_EQ(RegRequest::fromRegInfo(pad).body(), Value::object({{"utype", 1},
                                                                  {"account", "13912345678"},
                                                                  {"password", md5HexDigest("secret1")},
                                                                  {"qcode", "Q1"},
                                                                  {"smscode", "123456"},
                                                                  {"relation", "妈妈"},
                                                                  {"xm", "王芳"}}));
    // A teacher's sends the code, not the parent's leftovers.
    pad.set("utype", 2);
    // For utype 2 the same pad keeps smscode but loses relation and xm.
    EXPECT_EQ(RegRequest::fromRegInfo(pad).body()["smscode"], Value("123456"));
    EXPECT_FALSE(RegRequest::fromRegInfo(pad).body().contains("relation"));
    EXPECT_FALSE(RegRequest::fromRegInfo(pad).body().contains("xm"));
    // A student's after a parent's sign-up in the same run: none of the parent's keys.
    pad.set("utype", 4);
    pad.set("account", "202404010001");
    // For utype 4 only utype, account, the digest and qcode remain, so no smscode is sent either.
    EXPECT_EQ(RegRequest::fromRegInfo(pad).body(), Value::object({{"utype", 4},
                                                                  {"account", "202404010001"},
                                                                  {"password", md5HexDigest("secret1")},
                                                                  {"qcode", "Q1"}}));
    // Keys the pad lacks are left out rather than sent empty.
    EXPECT_EQ(RegRequest::fromRegInfo(Value::object({{"utype", 4}})).body(), Value::object({{"utype", 4}}));
}

TEST(SignUpPad, ASuccessWithoutItsSessionIsNoSuccess) {
    // read() refuses state 0 when info has no ssid, and it refuses an answer with no state. A
    // state given as the string "5" is read as the number 5. A parse failure becomes an empty
    // Value through valueOr.
    EXPECT_FALSE(
        RegRequest::read(foundation::json::parse(R"({"state":0,"info":{"uid":1}})").valueOr(Value())));
    EXPECT_FALSE(RegRequest::read(foundation::json::parse(R"({"info":{}})").valueOr(Value())));
    const auto refused = RegRequest::read(foundation::json::parse(R"({"state":"5"})").valueOr(Value()));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->state, 5);
}

// --- The confirmation

class SignUpConfirmation : public SignUpTest {};

// The rows come from the status type: 2 gives four titles, 1 and 4 give five, and any other value
// gives none. The values come from the user type: 2 gives the teacher's four, and others give the
// student's five. For example, status type 4 with utype 2 leaves the fifth row, "学籍号:", empty.
// Status type 2 with utype 4 shows "初一（4）班" beside "证件号:".
TEST_F(SignUpConfirmation, RowsFollowTheCodeAndValuesTheRoadsUserType) {
    const std::vector<std::string> five = {"姓　名:", "性　别:", "学　校:", "班　级:", "学籍号:"};
    const std::vector<std::string> four = {"姓　名:", "性　别:", "学　校:", "证件号:"};
    const std::vector<std::string> studentValues = {"孙小雨", "女", "青山第二中学", "初一（4）班",
                                                    "202404010001"};
    const std::vector<std::string> teacherValues = {"孙小雨", "女", "青山第二中学", "202404010001"};
    for (int statusType = 0; statusType <= 5; ++statusType) {
        for (int utype : {1, 2, 4}) {
            SCOPED_TRACE(std::to_string(statusType) + " " + std::to_string(utype));
            // scanned() writes the pad and scanAnswer again for each case. The screen reads them
            // when it loads after the push.
            scanned(utype);
            auto screen = std::make_shared<RegMainInfoViewController>();
            screen->setStatusType(statusType);
            nav->pushViewController(screen, false);
            driver->settle();
            EXPECT_EQ(screen->title(), "信息确认");
            const auto expected = statusType == 2                        ? four
                                  : (statusType == 1 || statusType == 4) ? five
                                                                         : std::vector<std::string>{};
            EXPECT_EQ(screen->dataArray(), expected);
            EXPECT_EQ(screen->receiveDataArray(), utype == 2 ? teacherValues : studentValues);
            EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<int>(expected.size()));
            for (std::size_t row = 0; row < expected.size(); ++row) {
                auto cell =
                    std::dynamic_pointer_cast<RegMainInfoViewCell>(screen->tableView()->cellForRowAtIndexPath(
                        ui::IndexPath::forRow(static_cast<int>(row), 0)));
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->titleLabel()->text(), expected[row]);
                // A record with fewer values than rows shows empty ones.
                const auto& values = utype == 2 ? teacherValues : studentValues;
                EXPECT_EQ(cell->contentLabel()->text(), row < values.size() ? values[row] : "");
            }
            nav->popToRootViewController(false);
            driver->settle();
        }
    }
}

// Gender code 1 shows "男" and 2 shows "女"; 0 and a non-number show nothing.
TEST_F(SignUpConfirmation, GenderCodesAndTheRegisterButtonByTag) {
    for (const auto& [xbm, text] :
         {std::pair{Value(1), "男"}, {Value(2), "女"}, {Value(0), ""}, {Value("x"), ""}}) {
        scanned(4);
        // Only the gender in the scanned record is replaced after scanned(), so the other values
        // stay as the fixture sets them.
        user->scanAnswer.entry("data").set("xbm", xbm);
        auto screen = std::make_shared<RegMainInfoViewController>();
        screen->setStatusType(4);
        nav->pushViewController(screen, false);
        driver->settle();
        EXPECT_EQ(screen->receiveDataArray()[1], text) << xbm.describe();
        nav->popToRootViewController(false);
    }
    const struct {
        int statusType;
        const char* next; // "" nothing
    } cases[] = {{4, "RegSetPasswordViewController"},
                 {2, "RegSetPhoneNumViewController"},
                 {1, "RegSetParentRelationController"},
                 {0, ""},
                 {3, ""},
                 {5, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statusType);
        // The teacher's record goes with status type 2 and the student's with every other type.
        scanned(c.statusType == 2 ? 2 : 4);
        auto screen = std::make_shared<RegMainInfoViewController>();
        screen->setStatusType(c.statusType);
        nav->pushViewController(screen, false);
        driver->settle();
        auto button = driver->findAs<ui::Button>("'注册'");
        ASSERT_TRUE(button);
        // The button's tag carries the status type. The tap pushes the password step for 4, the
        // phone step for 2 and the relation step for 1, and nothing for 0, 3 or 5.
        EXPECT_EQ(button->tag(), c.statusType);
        ASSERT_TRUE(driver->tap(button));
        driver->settle();
        auto pushed = nav->topViewController();
        if (*c.next) {
            ASSERT_NE(pushed, screen);
            // The class is matched as a substring of typeid's name, which may be mangled but
            // contains the class name.
            EXPECT_NE(std::string(typeid(*pushed).name()).find(c.next), std::string::npos);
        } else {
            EXPECT_EQ(pushed, screen);
        }
        nav->popToRootViewController(false);
        driver->settle();
    }
}

// The bar is hidden before the push, so the expectation shows that the confirmation itself turns
// it back on.
TEST_F(SignUpConfirmation, TheHelpLineOpensTheHelpPage) {
    // recordScreens() records each screen opening as a call string, and these are compared with
    // the expected page.
    auto& screens = recordScreens();
    scanned(2);
    auto screen = std::make_shared<RegMainInfoViewController>();
    screen->setStatusType(2);
    nav->setNavigationBarHidden(true);
    nav->pushViewController(screen, false);
    driver->settle();
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "the bar shows from the confirmation on";
    EXPECT_TRUE(driver->exists("'注册遇到问题?请'"));
    EXPECT_TRUE(driver->exists("'获取帮助>'"));
    ASSERT_TRUE(driver->tap("'点击此处'"));
    EXPECT_EQ(screens.calls(),
              std::vector<std::string>{"webPage(http://127.0.0.1:8080/phone/help/help.html)"});
}

// --- The student's password step and the registration request

class PasswordStep : public SignUpTest {
protected:
    void SetUp() override {
        SignUpTest::SetUp();
        // Utype 4 gives the pad "account" and "qcode", which the registration body sends.
        scanned(4);
        screen = push<RegSetPasswordViewController>();
    }
    // send() types through enter(), so the field gets a tap and real typing, and then taps the
    // button. It does not advance the clock; callers settle.
    void send(const std::string& password) {
        enter(screen->passwordTF(), password);
        ASSERT_TRUE(driver->tap(screen->commitBtn()));
    }
    std::shared_ptr<RegSetPasswordViewController> screen;
};

TEST_F(PasswordStep, LengthsAreCheckedAndTheDigestIsSent) {
    EXPECT_EQ(screen->title(), "设置密码");
    EXPECT_TRUE(screen->passwordTF()->isSecureTextEntry());
    // A state 5 answer keeps every accepted password on this screen behind the "激活码无效" alert, so
    // the loop can continue.
    answer(kReg, R"({"state":5})");
    // The bounds are inclusive: 5 and 17 characters are refused before any request, and 6 and 16
    // are sent.
    for (const auto& [password, accepted] : {std::pair{"12345", false},
                                             {"123456", true},
                                             {"1234567890123456", true},
                                             {"12345678901234567", false}}) {
        SCOPED_TRACE(password);
        http->clearRequests();
        send(password);
        driver->settle();
        if (accepted) {
            ASSERT_EQ(http->bodies(kReg).size(), 1u);
            EXPECT_EQ(http->bodies(kReg)[0]["password"], Value(md5HexDigest(password)));
            // The pad keeps the plain text, and only the request carries the digest.
            EXPECT_EQ(pad()["password"], Value(password));
            EXPECT_EQ(alertText(), "|激活码无效");
        } else {
            EXPECT_EQ(http->count(kReg), 0u);
            EXPECT_EQ(alertText(), "|密码长度为6～16位");
        }
        dismissAlert();
        EXPECT_TRUE(screen->commitBtn()->isEnabled());
    }
    // The typed text and its digest stay out of the log.
    EXPECT_FALSE(anyLogContains("1234567890123456"));
    EXPECT_FALSE(anyLogContains(md5HexDigest("123456")));
}

TEST_F(PasswordStep, EveryAnswerSpeaksAndTheButtonComesBack) {
    const struct {
        std::optional<std::string> answer;
        const char* alert;
        const char* button;
    } cases[] = {
        {R"({"state":5})", "|激活码无效", "确定"},
        {R"({"state":6})", "|验证码不正确，请重新输入", "确定"},
        {R"({"state":12})", "|帐号已被注册过", "确定"},
        {R"({"state":14})", "|短信验证码无效", "确定"},
        {R"({"state":20})", "|手机号码已注册", "确定"},
        {R"({"state":99})", "|注册失败，请重试", "确定"},
        {std::nullopt, "|网络异常，请稍后重试", "我知道了"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("failure"));
        answer(kReg, c.answer);
        // Holding the request keeps it pending, so the disabled button and the "发送中..." indicator
        // can be seen before release() delivers the answer.
        http->hold(kReg);
        send("secret12");
        EXPECT_FALSE(screen->commitBtn()->isEnabled()) << "one request at a time";
        driver->advance(0.5);
        EXPECT_EQ(hudText(), "发送中...");
        http->release();
        driver->advance(0.5);
        EXPECT_EQ(alertText(), c.alert);
        // Only the failed request changes the button title, to "我知道了"; every state answer uses
        // "确定".
        EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{c.button});
        EXPECT_TRUE(screen->commitBtn()->isEnabled());
        EXPECT_EQ(hudText(), "");
        dismissAlert();
        EXPECT_EQ(nav->topViewController(), screen);
        // No failure opens a session.
        EXPECT_TRUE(user->ssid().empty());
    }
}

TEST_F(PasswordStep, SuccessOpensTheSessionWithTheDigestAndPushesTheFinish) {
    answer(kReg, regSuccess());
    send("secret12");
    driver->settle();
    EXPECT_EQ(user->ssid(), kNewSsid);
    EXPECT_EQ(user->identity().account, "202404010001");
    EXPECT_EQ(user->identity().uid, "10205");
    // The stored password is the digest, not the typed text.
    EXPECT_EQ(user->password(), md5HexDigest("secret12")) << "as the log-in keeps it";
    EXPECT_TRUE(top<RegFinishViewController>());
    // The button stays disabled after success, so the used-up code is not sent again.
    EXPECT_FALSE(screen->commitBtn()->isEnabled()) << "the code is used up";
    EXPECT_FALSE(anyLogContains(kNewSsid)) << "the answer is logged with the session id masked";
    EXPECT_TRUE(loggedStartingWith("JSON: "));
}

TEST_F(PasswordStep, TheToggleShowsAndHidesThePassword) {
    enter(screen->passwordTF(), "secret12");
    // Each tap flips secure entry, and the typed text survives both flips.
    ASSERT_TRUE(driver->tap(screen->changePasswordState()));
    EXPECT_FALSE(screen->isSecure());
    EXPECT_FALSE(screen->passwordTF()->isSecureTextEntry());
    EXPECT_EQ(screen->passwordTF()->text(), "secret12");
    ASSERT_TRUE(driver->tap(screen->changePasswordState()));
    EXPECT_TRUE(screen->passwordTF()->isSecureTextEntry());
    EXPECT_EQ(screen->passwordTF()->text(), "secret12");

    auto& screens = recordScreens();
    ASSERT_TRUE(driver->tap("'《服务协议》'"));
    ASSERT_TRUE(driver->tap("'《隐私条款》'"));
    // Both links are expected to record the same page.
    EXPECT_EQ(screens.calls(),
              (std::vector<std::string>{"webPage(http://127.0.0.1:8080/phone/fwxy/fwxy.html)",
                                        "webPage(http://127.0.0.1:8080/phone/fwxy/fwxy.html)"}));
}

// --- The phone step

class PhoneStep : public SignUpTest {
protected:
    // The pad is filled for the user type before the push, because the code button's rule depends
    // on it.
    void open(int utype) {
        scanned(utype);
        screen = push<RegSetPhoneNumViewController>();
    }
    bool codeEnabled() const { return screen->authcodeBtn()->isEnabled(); }
    void fill(const std::string& phone, const std::string& password, const std::string& code) {
        enter(screen->phoneNumTF(), phone);
        enter(screen->passwordTF(), password);
        enter(screen->authcodeTF(), code);
    }
    // The send button, and the registration 0.5 s later.
    void commit() {
        ASSERT_TRUE(driver->tap(screen->continueBtn()));
        driver->advance(RegSetPhoneNumViewController::kCommitDelay);
    }
    std::shared_ptr<RegSetPhoneNumViewController> screen;
};

TEST_F(PhoneStep, TheCodeButtonWaitsForAParentsOrTeachersNumber) {
    // Ten digits never enable the button. Eleven digits enable it only for utypes 1 and 2.
    for (const auto& [utype, enables] : {std::pair{1, true}, {2, true}, {4, false}, {3, false}}) {
        SCOPED_TRACE(utype);
        open(utype);
        EXPECT_EQ(screen->title(), "填写手机号");
        EXPECT_FALSE(codeEnabled());
        enter(screen->phoneNumTF(), "1391234567");
        EXPECT_FALSE(codeEnabled());
        enter(screen->phoneNumTF(), "13912345678");
        EXPECT_EQ(codeEnabled(), enables);
        nav->popToRootViewController(false);
        driver->settle();
    }
}

TEST_F(PhoneStep, TheCodeIsSentAfterTheConfirmationAndAnswersSpeak) {
    open(2);
    enter(screen->phoneNumTF(), "13912345678");
    ASSERT_TRUE(driver->tap(screen->authcodeBtn()));
    // The confirmation alert has a title, so the text before "|" is not empty here.
    EXPECT_EQ(alertText(), "确认手机号码|我们将发送验证码短信到这个手机号码：\n13912345678");
    EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver->pressAlertButton("取消"));
    driver->settle();
    // Cancelling sends nothing and does not start the countdown.
    EXPECT_EQ(http->count(kSms), 0u);
    EXPECT_FALSE(screen->countdown()->isPressed());

    const struct {
        std::optional<std::string> answer;
        const char* alert; // "" the toast
    } cases[] = {{R"({"state":0})", ""},
                 {R"({"state":12})", "|该手机号码已经注册"},
                 {R"({"state":3})", "|短信验证码发送失败，请重试"},
                 {std::nullopt, "|短信验证码发送失败，请重试"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("failure"));
        http->clearRequests();
        answer(kSms, c.answer);
        // The number is put back because the previous case typed 13912345679; the body must carry
        // 13912345678.
        screen->phoneNumTF()->setText("13912345678");
        ASSERT_TRUE(driver->tap(screen->authcodeBtn()));
        ASSERT_TRUE(driver->pressAlertButton("确定"));
        driver->settle();
        // This step sends type 1, where the reset's first step sends type 2, and the account is
        // the phone number itself.
        EXPECT_EQ(http->bodies(kSms),
                  std::vector<Value>{Value::object(
                      {{"type", 1}, {"sjhm", "13912345678"}, {"account", "13912345678"}, {"utype", 2}})});
        EXPECT_EQ(alertText(), c.alert);
        if (*c.alert) {
            dismissAlert();
        } else {
            EXPECT_EQ(toasts(), std::vector<std::string>{"短信验证码发送成功"});
        }
        EXPECT_TRUE(screen->countdown()->isPressed()) << "the countdown runs whatever the answer";
        // During the countdown a new number does not re-enable the button; only the end of the 60
        // s does.
        enter(screen->phoneNumTF(), "13912345679");
        EXPECT_FALSE(codeEnabled());
        driver->advance(60);
        EXPECT_TRUE(codeEnabled());
    }

    // Without a network: the alert, and nothing asked.
    user->connection().networkStatus = 0;
    http->clearRequests();
    ASSERT_TRUE(driver->tap(screen->authcodeBtn()));
    // With no network the alert comes at the tap itself, without the confirmation. After it is
    // dismissed no second alert follows.
    EXPECT_EQ(alertText(), "|网络无法连接，无法完成本操作");
    dismissAlert();
    EXPECT_FALSE(driver->hasAlert());
    EXPECT_EQ(http->count(kSms), 0u);
}

TEST_F(PhoneStep, TheChecksComeInOrderAfterHalfASecond) {
    // Relation and true name are put in the pad as the relation step leaves them, so the body can
    // carry "relation" and "xm".
    open(1);
    pad().set("relation", "妈妈");
    pad().set("trueName", "王芳");
    const struct {
        const char* phone;
        const char* password;
        const char* code;
        // The phone is checked first: 12 digits fail before the bad password. Then come the
        // password lengths, 5 and 17 as in the password step. Last comes the code, where 3 and 9
        // digits are refused.
        const char* alert;
    } cases[] = {
        {"139123456789", "x", "1", "|请输入有效的手机号码"},
        {"13912345678", "12345", "1", "|密码长度为6～16位"},
        {"13912345678", "12345678901234567", "1", "|密码长度为6～16位"},
        {"13912345678", "secret12", "123", "|请输入有效的验证码"},
        {"13912345678", "secret12", "123456789", "|请输入有效的验证码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        fill(c.phone, c.password, c.code);
        ASSERT_TRUE(driver->tap(screen->continueBtn()));
        EXPECT_FALSE(driver->hasAlert()) << "nothing is checked before the pause";
        driver->advance(RegSetPhoneNumViewController::kCommitDelay);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_TRUE(screen->continueBtn()->isEnabled());
        dismissAlert();
    }
    EXPECT_EQ(http->count(kReg), 0u);

    answer(kReg, R"({"state":6})");
    http->hold(kReg);
    // The request is held, so the pad and the body can be read while the button is still disabled.
    fill("13912345678", "secret12", "246810");
    commit();
    EXPECT_FALSE(screen->continueBtn()->isEnabled());
    EXPECT_EQ(pad()["account"], Value("13912345678"));
    EXPECT_EQ(pad()["smscode"], Value("246810"));
    // "xbm" is 0 once the step has written the pad, yet the request body has no "xbm".
    EXPECT_EQ(pad()["xbm"], Value(0));
    EXPECT_EQ(http->bodies(kReg), std::vector<Value>{Value::object({{"utype", 1},
                                                                    {"account", "13912345678"},
                                                                    {"password", md5HexDigest("secret12")},
                                                                    {"qcode", "QCODE12345"},
                                                                    {"smscode", "246810"},
                                                                    {"relation", "妈妈"},
                                                                    {"xm", "王芳"}})});
    http->release();
    driver->settle();
    EXPECT_EQ(alertText(), "|验证码不正确，请重新输入");
    EXPECT_TRUE(screen->continueBtn()->isEnabled());
    // The pad is logged with its password and code masked.
    EXPECT_TRUE(loggedStartingWith("fillinfo--"));
    EXPECT_FALSE(anyLogContains("secret12"));
    EXPECT_FALSE(anyLogContains("246810"));
}

TEST_F(PhoneStep, NoNetworkStopsTheSendAtTheAlert) {
    open(2);
    fill("13912345678", "secret12", "246810");
    user->connection().networkStatus = 0;
    ASSERT_TRUE(driver->tap(screen->continueBtn()));
    EXPECT_EQ(alertText(), "|网络无法连接，无法完成本操作");
    dismissAlert();
    // Advancing past the commit delay shows that no delayed check follows the network alert. The
    // pad has no "smscode" because the step stopped before writing it.
    driver->advance(1);
    EXPECT_FALSE(driver->hasAlert());
    EXPECT_EQ(http->count(kReg), 0u);
    EXPECT_FALSE(pad().contains("smscode"));
}

TEST_F(PhoneStep, SuccessTakesTheKeyboardAwayAndPushesTheFinish) {
    open(2);
    answer(kReg, regSuccess());
    fill("13912345678", "secret12", "246810");
    // Tapping the code field raises the keyboard, so its absence afterwards is the step's doing.
    ASSERT_TRUE(driver->tap(screen->authcodeTF()));
    commit();
    driver->settle();
    EXPECT_FALSE(driver->keyboardVisible());
    EXPECT_TRUE(top<RegFinishViewController>());
    EXPECT_EQ(user->password(), md5HexDigest("secret12"));
}

// A second tap on "注册" close after the first, on either sender: before the phone step's check
// has run, and while the finish slides in over the student's step after a quick answer. The
// used-up code would refuse a second registration with "激活码无效" over the finish.
TEST_F(SignUpTest, ADoubleTapOnRegisterSendsOneRegistration) {
    answer(kReg, regSuccess());
    const struct {
        int utype;
        // Each lambda pushes its step, fills it and returns the button that sends the
        // registration.
        std::function<std::shared_ptr<ui::Button>()> fill;
    } cases[] = {
        {4,
         [this] {
             auto step = push<RegSetPasswordViewController>();
             enter(step->passwordTF(), "secret12");
             return step->commitBtn();
         }},
        {2,
         [this] {
             auto step = push<RegSetPhoneNumViewController>();
             enter(step->phoneNumTF(), "13912345678");
             enter(step->passwordTF(), "secret12");
             enter(step->authcodeTF(), "246810");
             return step->continueBtn();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utype);
        // A new root on every case keeps the previous case's finish screen out of the stack.
        show(std::make_shared<ui::ViewController>());
        http->clearRequests();
        scanned(c.utype);
        const auto button = c.fill();
        for (int tap = 0; tap < 3; ++tap) {
            // The second tap comes before the check, the third during the finish's slide.
            driver->tap(button);
            // The taps fall at 0 s, 0.1 s and 0.6 s. The second tap lands before the phone step's
            // 0.5 s check, and the third lands while the finish slides in after the immediate
            // answer.
            driver->advance(tap == 0 ? 0.1 : 0.5);
        }
        driver->advance(1);
        EXPECT_TRUE(top<RegFinishViewController>());
        EXPECT_EQ(http->count(kReg), 1u);
        EXPECT_EQ(alertText(), "");
    }
}

// --- The relation step

class RelationStep : public SignUpTest {
protected:
    void SetUp() override {
        SignUpTest::SetUp();
        scanned(1);
        screen = push<RegSetParentRelationController>();
    }
    // This settle() advances only the picker's animation time, unlike driver->settle().
    void settle() { driver->advance(RelationPicker::kAnimationDuration); }
    std::shared_ptr<RegSetParentRelationController> screen;
};

TEST_F(RelationStep, ThePickerFillsAnEmptyFieldAndTheMaskClosesItUnchanged) {
    EXPECT_EQ(screen->title(), "填写信息");
    auto picker = screen->picker();
    ASSERT_TRUE(driver->tap(screen->selectRelationBtn()));
    settle();
    EXPECT_TRUE(screen->selectRelationBtn()->isHidden());
    // Opening the picker hides the select button and fills an empty field with the first row,
    // "爸爸". The picker's bottom then meets the bottom of the screen's view.
    EXPECT_EQ(screen->relationTF()->text(), "爸爸");
    EXPECT_EQ(picker->supPickerView()->frame().maxY(), screen->view()->bounds().height());
    ASSERT_TRUE(driver->tap("'完成'"));
    settle();
    EXPECT_EQ(screen->relationTF()->text(), "爸爸") << "an unmoved picker keeps the first word";
    EXPECT_FALSE(picker->supPickerView()->superview());

    ASSERT_TRUE(driver->tap(screen->ralationBtn()));
    settle();
    // Tapping a row writes it into the field at once, before "完成".
    ASSERT_TRUE(driver->tap(picker->myPickerView()->viewForRow(1, 0)));
    EXPECT_EQ(screen->relationTF()->text(), "妈妈");
    ASSERT_TRUE(driver->tap("'完成'"));
    settle();
    EXPECT_EQ(screen->relationTF()->text(), "妈妈");

    // A typed relation is not overwritten when the picker opens.
    screen->relationTF()->setText("干爹");
    ASSERT_TRUE(driver->tap(screen->ralationBtn()));
    settle();
    EXPECT_EQ(screen->relationTF()->text(), "干爹");
    // The point (10, 100) is outside the picker, so the tap falls on the mask. That closes the
    // mask and the picker and leaves the field unchanged.
    driver->tapAt({10, 100});
    settle();
    EXPECT_EQ(screen->relationTF()->text(), "干爹");
    EXPECT_FALSE(picker->maskView()->superview());
    EXPECT_FALSE(picker->supPickerView()->superview());
}

TEST_F(RelationStep, NamesAndRelationsAreCheckedInOrder) {
    const char* badName = "|请输入有效的真实姓名，长度为2～16个汉字或2～32个字母";
    const char* badRelation = "|请选择或输入您与该学生有效的关系";
    const char* badCharacters = "|\"关系\"存在非法字符，请重新输入";
    const struct {
        const char* name;
        const char* relation;
        const char* alert; // "" accepted
        const char* kept;
    } cases[] = {
        {"张", "爸爸", badName, ""},
        {"张Li", "爸爸", badName, ""},
        {"", "", badName, ""},
        {"张三", "", badRelation, ""},
        {"张三", "爸爸爸爸爸爸爸爸爸爸爸爸爸爸爸爸爸", badRelation, ""},
        {"张三", "爸爸1", badCharacters, ""},
        {"张三", "dad!", badCharacters, ""},
        {" 张三 ", "干爹", "", "张三"},
        {"Li Lei", "dad", "", "Li Lei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.relation);
        screen->trueNameTF()->setText(c.name);
        screen->relationTF()->setText(c.relation);
        ASSERT_TRUE(driver->tap(screen->commitBtn()));
        driver->settle();
        EXPECT_EQ(alertText(), c.alert);
        if (*c.alert) {
            dismissAlert();
            EXPECT_EQ(nav->topViewController(), screen);
            continue;
        }
        EXPECT_EQ(pad()["trueName"], Value(c.kept));
        EXPECT_EQ(pad()["relation"], Value(c.relation));
        EXPECT_TRUE(top<RegSetPhoneNumViewController>());
        // Popping the pushed phone step brings this screen back for the next case.
        nav->popViewController(false);
        driver->settle();
    }
}

// --- The finish

class FinishStep : public SignUpTest {
protected:
    void SetUp() override {
        SignUpTest::SetUp();
        // The session is set up as a successful registration leaves it. The account map starts
        // with one entry, so the new entry can be seen beside it.
        user->setSsid(kNewSsid);
        user->identity().uid = "10205";
        user->contacts().AccountUidInfoDic = Value::object({{"13900000001", "10101"}});
        // The map's path lies in the documents directory, so the written file can be read back
        // below.
        user->paths().AccountUidInfoDicPath =
            foundation::Paths::documentsDirectory() + "/AccountUidInfo.plist";
    }
};

TEST_F(FinishStep, TheTipAndThePictureFollowTheUserAndTheScreen) {
    for (const auto& [utype, tip] : {std::pair{1, "记得用你的手机号登录哟~"},
                                     {2, "记得用你的手机号登录哟~"},
                                     {4, "记得用你的学籍号登录哟~"}}) {
        scanned(utype);
        auto screen = push<RegFinishViewController>();
        EXPECT_EQ(screen->tipLb()->text(), tip);
        EXPECT_TRUE(nav->isNavigationBarHidden());
        nav->popToRootViewController(false);
    }
    const struct {
        double width, height;
        int number;
    } sizes[] = {{320, 480, 2}, {320, 568, 3}, {375, 667, 4}, {414, 736, 5}, {768, 1024, 6}, {320, 600, 6}};
    for (const auto& s : sizes) {
        EXPECT_EQ(RegFinishViewController::welcomePictureNumber(s.width, s.height), s.number)
            << s.width << "x" << s.height;
        // A picture missing from the resources would draw as a grey box with its name.
        const std::string name = "Reg_welcome_" + std::to_string(s.number) + ".png";
        EXPECT_FALSE(graphics::Image::named(name)->isPlaceholder()) << name;
    }
    scanned(4);
    auto finish = push<RegFinishViewController>();
    EXPECT_EQ(finish->welcomePicture(), "Reg_welcome_3.png") << "the tests' 320 x 568";
    ASSERT_TRUE(finish->BackImg()->image());
    EXPECT_FALSE(finish->BackImg()->image()->isPlaceholder());
}

TEST_F(FinishStep, EnteringFillsTheSessionAndTheAccountMap) {
    auto& screens = recordScreens();
    scanned(4);
    auto screen = push<RegFinishViewController>();

    user->connection().networkStatus = 0;
    ASSERT_TRUE(driver->tap(screen->logAppBtn()));
    // With no network the alert comes before any request is made.
    EXPECT_EQ(alertText(), "网络无法连接|请检查网络设置后重试");
    dismissAlert();
    EXPECT_EQ(http->count("/v2/GetUserByUid"), 0u);
    // Status 2 brings the network back for the rest of the test.
    user->connection().networkStatus = 2;

    const struct {
        std::optional<std::string> answer;
        const char* alert;
    } refusals[] = {{R"({"err":2})", "请求帐号不存在|"}, {R"({"err":5})", ""}, {std::nullopt, ""}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.answer.value_or("failure"));
        answer("/v2/GetUserByUid", r.answer);
        http->hold("/v2/GetUserByUid");
        ASSERT_TRUE(driver->tap(screen->logAppBtn()));
        driver->advance(0.5);
        EXPECT_EQ(hudText(), "正在登录中...");
        http->release();
        driver->advance(0.5);
        EXPECT_EQ(hudText(), "");
        EXPECT_EQ(alertText(), r.alert);
        if (*r.alert) dismissAlert();
        EXPECT_TRUE(screens.calls().empty());
        EXPECT_EQ(user->ssid(), kNewSsid) << "the new session stays for another try";
    }

    answer("/v2/GetUserByUid",
           R"({"err":0,"data":{"uid":10205,"sjhm":"","xbm":2,"nick":"小雨","xm":"孙小雨",)"
           R"("icon":"head/abc","utype":4}})");
    ASSERT_TRUE(driver->tap(screen->logAppBtn()));
    driver->settle();
    EXPECT_EQ(http->bodies("/v2/GetUserByUid").back(),
              Value::object({{"ssid", kNewSsid}, {"data", Value::object({{"uid", "10205"}})}}));
    EXPECT_EQ(user->identity().xm, "孙小雨");
    EXPECT_EQ(user->identity().nickname, "小雨");
    EXPECT_EQ(user->icon(), "head/abc");
    EXPECT_EQ(user->identity().utype, Value(4));
    // Keyed by the pad's account (the person number), not the answer's.
    EXPECT_EQ(user->contacts().AccountUidInfoDic,
              Value::object({{"13900000001", "10101"}, {"202404010001", "10205"}}));
    EXPECT_EQ(foundation::PropertyList::readFile(user->paths().AccountUidInfoDicPath).valueOr(Value()),
              user->contacts().AccountUidInfoDic);
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"mainTabBar()"});
    // The main tab bar is opened on this test's navigation controller.
    EXPECT_EQ(screens.openings().back().nav.lock(), nav);
}

} // namespace
} // namespace me_test

// Each screen of the sign-up and the reset, drawn; with SC_SCREENS_DIR set they are also
// written there with the installed CJK font (scripts/screens refreshes docs/screens/ that way).
namespace me_test {
namespace {

class SignUpScreens : public SignUpTest {};

// Each entry names the file, the user type to scan, how to build the screen, an optional step to
// run once it shows, and the selectors that must be reachable or shown disabled.
TEST_F(SignUpScreens, EachStepDraws) {
    useScreensFont();
    const struct {
        const char* file;
        int utype;
        std::function<std::shared_ptr<ui::ViewController>()> open;
        std::function<void(ui::ViewController&)> then;
        std::vector<std::string> reach;
        std::vector<std::string> disabled = {};
    } screens[] = {
        {"signup-confirm-teacher.png",
         2,
         [] {
             auto confirmation = std::make_shared<RegMainInfoViewController>();
             confirmation->setStatusType(2);
             return confirmation;
         },
         {},
         {"'信息确认'", "'孙小雨'", "'证件号:'", "'202404010001'", "Button'注册'", "'点击此处'"}},
        {"signup-confirm-student.png",
         4,
         [] {
             auto confirmation = std::make_shared<RegMainInfoViewController>();
             confirmation->setStatusType(4);
             return confirmation;
         },
         {},
         {"'信息确认'", "'初一（4）班'", "'学籍号:'", "'202404010001'", "Button'注册'", "'点击此处'"}},
        {"signup-password.png",
         4,
         [] { return std::make_shared<RegSetPasswordViewController>(); },
         {},
         {"'设置密码'", "'请设置密码（6～16位）'", "Button'注册'", "'《服务协议》'", "'《隐私条款》'"}},
        {"signup-phone.png",
         2,
         [] { return std::make_shared<RegSetPhoneNumViewController>(); },
         {},
         {"'填写手机号'", "'请输入手机号码'", "'请输入短信验证码'", "'请设置密码（6～16位）'",
          "Button'注册'"},
         {"'获取验证码'"}},
        {"signup-relation-picker.png",
         1,
         [] { return std::make_shared<RegSetParentRelationController>(); },
         [](ui::ViewController& screen) {
             // The true name is typed and the picker opened, so the drawing shows the picker with
             // its "完成" and "妈妈".
             auto& relation = dynamic_cast<RegSetParentRelationController&>(screen);
             relation.trueNameTF()->setText("王芳");
             relation.relationBtnPressed();
         },
         {"'完成'", "'妈妈'"}},
        {"signup-finish.png",
         1,
         [] { return std::make_shared<RegFinishViewController>(); },
         {},
         {"ImageView", "'记得用你的手机号登录哟~'", "Button'进入应用'"}},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.file);
        scanned(s.utype);
        auto screen = s.open();
        nav->pushViewController(screen, false);
        // The first half second lets the push finish before then() runs. The second lets whatever
        // then() started come to rest before the checks.
        driver->advance(0.5);
        if (s.then) s.then(*screen);
        driver->advance(0.5);
        expectStepDrawn(s.reach, s.file, s.disabled);
        nav->popToRootViewController(false);
        // The finish step hides the bar, so it is shown again before the next screen is pushed.
        nav->setNavigationBarHidden(false);
        driver->settle();
    }
}

} // namespace
} // namespace me_test
