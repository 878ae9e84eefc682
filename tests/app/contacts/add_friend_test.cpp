/*
 * Tests the add-friend screen and the account entry screen it presents, using the person fixture's
 * canned HTTP answers, recorded screen openings and driven clock. A lookup can start in four ways:
 * the entry screen's return key, addMsg on the screen's own field, a loadResult notification, or
 * the scan completion the screen passes to the shell. Tests check the normalised account that is
 * sent, the wait indicator, the alerts and toasts for each kind of answer, and which screen opens.
 * The scan tests push a scan screen of their own that counts how often it is asked to read again.
 */
#include "common/navigation/ScanScreen.h"
#include "contacts/AddFndViewController.h"
#include "contacts/searchViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/app/contacts/person_fixture.h"

#include <zbar.h>

using school::AddFndViewController;
using school::searchViewController;

namespace person_test {
namespace {

// What a scanner reads from the image: the first code's text, or "" for none.
std::string scan(const graphics::Image& image) {
    // Copies the red channel into an 8-bit grey buffer in row order, the Y800 layout that zbar
    // reads; the test below checks that the sampled pixels are pure black or white.
    const int w = image.pixelWidth(), h = image.pixelHeight();
    std::vector<unsigned char> grey(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey[static_cast<std::size_t>(y * w + x)] =
                static_cast<unsigned char>(image.pixelAt(x, y).r * 255);
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    // Every symbology is enabled, so the first symbol found is returned whatever its type.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_t* frame = zbar::zbar_image_create();
    zbar::zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(frame, static_cast<unsigned>(w), static_cast<unsigned>(h));
    // No cleanup handler is given, and the frame is destroyed before grey leaves scope, so the
    // buffer outlives every use of it.
    zbar::zbar_image_set_data(frame, grey.data(), grey.size(), nullptr);
    std::string text;
    // zbar_scan_image returns the number of symbols found; with none, or on error, text stays
    // empty.
    if (zbar::zbar_scan_image(scanner, frame) > 0)
        if (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(frame))
            text = zbar::zbar_symbol_get_data(symbol);
    zbar::zbar_image_destroy(frame);
    zbar::zbar_image_scanner_destroy(scanner);
    return text;
}

class AddFriendTest : public PeopleTest {
protected:
    // Unless a test replaces the answer, every lookup returns uid 2001 with icon k2001, and a
    // fresh screen is pushed before each test.
    AddFriendTest() {
        answer("/selectUserInfo",
               Value::object({{"err", 0}, {"data", Value::object({{"uid", 2001}, {"icon", "k2001"}})}}));
        answer("/GetWantUser", personAnswer(2001, 0));
        screen = std::make_shared<AddFndViewController>();
        push(screen);
    }
    bool waiting() const {
        // The wait view counts as showing only while it is attached and not fading out.
        return screen->waitView() && screen->waitView()->superview() && !screen->waitView()->isHiding();
    }

    // Taps the account field and types on the entry screen that it presents.
    std::shared_ptr<searchViewController> typeAccount(const std::string& text) {
        driver->tap(screen->numTextField);
        driver->settle();
        // Tapping the field presents the entry screen from the tab controller; if none comes up,
        // the nullptr lets the caller's ASSERT stop the test.
        auto entry = std::dynamic_pointer_cast<searchViewController>(tabs->presentedViewController());
        if (!entry) return nullptr;
        EXPECT_TRUE(entry->numTextField->isFirstResponder());
        driver->type(text);
        return entry;
    }
    std::vector<Value> lookups() { return http->bodies("/v2/selectUserInfo"); }
    // The body a lookup is expected to send: the fixture's session id and the account under data.
    Value lookup(const std::string& account) {
        return Value::object({{"ssid", "SSID-1"}, {"data", Value::object({{"account", account}})}});
    }

    std::shared_ptr<AddFndViewController> screen;
};

TEST_F(AddFriendTest, TheAccountQrCodeReadsAsTheOwnAccountWithSharpModules) {
    EXPECT_EQ(screen->myAcc->text(), "我的帐号：p1001");
    auto image = screen->qrcodeIcon->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), screen->qrcodeIcon->frame().size);
    EXPECT_EQ(scan(*image), "0:p1001");
    // Every third pixel in both directions is sampled, and each must be pure black or white, so
    // the modules have no grey edges.
    for (int y = 0; y < image->pixelHeight(); y += 3)
        for (int x = 0; x < image->pixelWidth(); x += 3) {
            const auto c = image->pixelAt(x, y);
            ASSERT_TRUE(c == ui::Color::black() || c == ui::Color::white()) << x << "," << y;
        }
}

TEST_F(AddFriendTest, DoneLooksUpTheNormalisedAccountHalfASecondLater) {
    auto& screens = recordScreens();
    // The typed text has leading, trailing and doubled spaces; the label shows it as typed, and
    // the lookup gets it trimmed and collapsed to "12 3".
    auto entry = typeAccount("  12   3 ");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->numLabel->text(), "  12   3 ");
    EXPECT_EQ(entry->searchView->frame(), (ui::Rect{0, 64, 320, 44}));
    // Holding the request keeps the lookup pending, so the wait indicator can be seen.
    http->hold("/v2/selectUserInfo");
    ASSERT_TRUE(driver->pressReturn());
    // At 0.49 s nothing has been sent and the entry screen is still up; the last 0.01 s reaches
    // the half-second delay.
    driver->advance(0.49);
    EXPECT_TRUE(lookups().empty());
    EXPECT_EQ(tabs->presentedViewController(), entry);
    driver->advance(0.01);
    driver->settle();
    EXPECT_FALSE(tabs->presentedViewController());
    // The normalised text is written back into the entry field.
    EXPECT_EQ(entry->numTextField->text(), "12 3");
    EXPECT_EQ(lookups(), std::vector<Value>{lookup("12 3")});
    EXPECT_TRUE(waiting()) << "a parent sees the wait indicator";
    http->release();
    driver->settle();
    // After the answer the wait ends, the card for uid 2001 opens on the test's stack, and the
    // icon is stored under the uid as a string key.
    EXPECT_FALSE(waiting());
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"personCard(2001)"});
    EXPECT_EQ(screens.openings().back().nav.lock(), stack);
    EXPECT_EQ(user->contacts().chatPersonIconDic["2001"], Value("k2001"));
}

TEST_F(AddFriendTest, EveryKindOfWhiteSpaceSplitsTheAccount) {
    const std::pair<const char*, const char*> cases[] = {
        {"\u3000p1001\u3000", "p1001"}, // full-width spaces of a Chinese input method
        {"12\u00a0\u00a03", "12 3"},    // no-break spaces from a pasted text
        {"\t12\n3\u2028", "12 3"},      // tabs and line ends
        {"\u3000\u00a0 ", ""},          // nothing but white space is empty
        {"张三\u30004", "张三 4"},      // letters around it stay whole
    };
    // normalisedAccount trims any kind of white space at both ends and turns each inner run into a
    // single ASCII space.
    for (const auto& [typed, looked] : cases)
        EXPECT_EQ(searchViewController::normalisedAccount(typed), looked) << typed;
}

TEST_F(AddFriendTest, CancelSendsNothingAndAnEmptyDoneAlertsWithoutAWaitLeft) {
    auto entry = typeAccount("12");
    ASSERT_TRUE(entry);
    // Cancelling dismisses the entry screen and sends nothing, even after a second.
    ASSERT_TRUE(driver->tap(entry->cancelButton));
    driver->advance(1);
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_TRUE(lookups().empty());

    // Spaces alone normalise to empty: no request is sent, an alert asks for an account, and no
    // wait view is left behind.
    entry = typeAccount("   ");
    ASSERT_TRUE(entry);
    driver->pressReturn();
    driver->advance(0.5);
    driver->settle();
    EXPECT_TRUE(lookups().empty());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message(), "请输入要添加的帐号");
    EXPECT_FALSE(waiting());
}

TEST_F(AddFriendTest, TheOwnAccountIsRefusedInTheFieldButOpensThePersonalCentreFromTheEntryScreen) {
    auto& screens = recordScreens();
    // addMsg on the screen's own field trims the text, refuses the user's own account with a
    // toast, and sends nothing.
    screen->numTextField->setText(" p1001 ");
    screen->addMsg();
    EXPECT_EQ(screen->numTextField->text(), "p1001");
    EXPECT_EQ(toasts(*screen->view()), std::vector<std::string>{"不能添加自己为朋友"});
    EXPECT_TRUE(lookups().empty());

    // The lookup now returns the user's own uid as a string, so the entry-screen path opens the
    // personal centre instead of a card.
    answer("/selectUserInfo",
           Value::object({{"err", 0}, {"data", Value::object({{"uid", "1001"}, {"icon", "k"}})}}));
    typeAccount("p1001");
    driver->pressReturn();
    driver->advance(0.5);
    driver->settle();
    EXPECT_EQ(screens.calls(), std::vector<std::string>{"personalCentre()"});
}

TEST_F(AddFriendTest, AnswersOfTheLookUp) {
    struct Case {
        const char* name;
        std::optional<Value> answer; // nothing: a transport failure
        std::string alertTitle;
        std::string alertMessage;
        std::vector<std::string> toasts;
    };
    const std::vector<Case> cases = {
        {"already friends", Value::object({{"err", 8}}), "好友关系已存在", "", {}},
        {"nobody", Value::object({{"err", 2}}), "", "", {"未找到相关用户"}},
        {"transport", std::nullopt, "", "请求失败，请重试", {}},
        {"ended session", Value::object({{"err", 30}}), "", "", {}},
        {"service failure", Value::object({{"err", 99}}), "", "", {}},
        {"unreadable", Value::object({{"data", Value::object({{"uid", 2001}})}}), "", "", {}},
    };
    // Each case replaces the answer and drives addMsg directly; any alert is dismissed, and three
    // seconds let toasts clear before the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            answer("/selectUserInfo", *c.answer);
        else
            failInTransport("/selectUserInfo");
        screen->numTextField->setText("p2001");
        screen->addMsg();
        driver->settle();
        // Whatever the answer, the wait view is gone, and the screen stays on top because nothing
        // opened.
        EXPECT_FALSE(waiting());
        if (c.alertTitle.empty() && c.alertMessage.empty()) {
            EXPECT_FALSE(alert());
        } else {
            ASSERT_TRUE(alert());
            EXPECT_EQ(alert()->title(), c.alertTitle);
            EXPECT_EQ(alert()->message(), c.alertMessage);
            driver->pressAlertButton("确定");
        }
        EXPECT_EQ(windowToasts(), c.toasts);
        EXPECT_EQ(stack->topViewController(), screen);
        driver->advance(3);
    }
}

TEST_F(AddFriendTest, OthersThanParentsSeeNoWaitIndicator) {
    // With utype 2 the request still goes out, but no wait view is created.
    user->identity().utype = Value(2);
    http->hold("/v2/selectUserInfo");
    screen->numTextField->setText("p2001");
    screen->addMsg();
    EXPECT_EQ(lookups().size(), 1u);
    EXPECT_FALSE(screen->waitView());
}

TEST_F(AddFriendTest, OfflineTheEntryScreensAccountIsNotLookedUp) {
    // With networkStatus 0, an account posted by loadResult sends no request and shows only the
    // connection alert.
    user->connection().networkStatus = 0;
    foundation::NotificationCenter::defaultCenter().post("loadResult", {}, Value::object({{"num", "p2001"}}));
    EXPECT_TRUE(http->requests().empty());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "无法连接到服务器，请稍后再试");
}

TEST_F(AddFriendTest, AScannedAccountOpensTheCardOnTheScreensStack) {
    auto& screens = recordScreens();
    // The scan button asks the shell for a scan screen with the add-friend flag, a tip and a style
    // whose corner style is 1.
    ASSERT_TRUE(driver->tap(screen->scanButton));
    driver->settle();
    ASSERT_EQ(screens.calls(), std::vector<std::string>{"scan(isAddFriend)"});
    EXPECT_EQ(screens.scanTip(), "将取景框对准好友的二维码即可扫描");
    ASSERT_TRUE(screens.scanStyle());
    EXPECT_EQ(screens.scanStyle()->cornerStyle, 1);
    // The moving line is a picture of the package, not a placeholder showing its name.
    EXPECT_FALSE(graphics::Image::named(screens.scanStyle()->animationImageName)->isPlaceholder())
        << screens.scanStyle()->animationImageName;
    http->hold("/v2/selectUserInfo");
    ASSERT_TRUE(screens.scanCompletion());
    // Calling the completion acts as a scanned code and sends the same lookup that typing would.
    screens.scanCompletion()("p2001");
    EXPECT_EQ(lookups(), std::vector<Value>{lookup("p2001")});
    EXPECT_FALSE(screen->waitView()) << "no wait indicator after a scan";
    http->release();
    driver->settle();
    // The scan screen stays beneath: the card goes on the same stack, above it.
    EXPECT_EQ(screens.last(), "personCard(2001)");
    EXPECT_EQ(screens.openings().back().nav.lock(), stack);
}

// Stands for the scan screen the shell pushes: counts the calls to read again.
class ScanScreenStandIn : public ui::ViewController, public school::ScanScreen {
public:
    // Counts how often the add-friend screen asks this screen to read again.
    void scanAgain() override { ++readsAgain; }
    int readsAgain = 0;
};

// After a scanned account's look-up the user is still on the scan screen unless a screen
// opened above it: once told what happened, it reads again; a card above it waits for the
// way back.
TEST_F(AddFriendTest, AScanLookUpThatOpensNothingHandsTheScanScreenBackToReading) {
    struct Case {
        const char* name;
        std::optional<Value> answer; // nothing: a transport failure
        bool online;
        std::string alert; // title and message of the alert pressed; "" none
        double wait;       // seconds before the screen reads again
        int readsAgain;
        std::vector<std::string> opened; // the seam's openings
    };
    const std::vector<Case> cases = {
        {"already friends", Value::object({{"err", 8}}), true, "好友关系已存在", 0, 1, {"scan(isAddFriend)"}},
        {"nobody", Value::object({{"err", 2}}), true, "", 2.0, 1, {"scan(isAddFriend)"}},
        {"transport", std::nullopt, true, "请求失败，请重试", 0, 1, {"scan(isAddFriend)"}},
        // Answers that show nothing: the screen reads again as after "nobody".
        {"ended session", Value::object({{"err", 30}}), true, "", 2.0, 1, {"scan(isAddFriend)"}},
        {"refused", Value::object({{"err", 90}}), true, "", 2.0, 1, {"scan(isAddFriend)"}},
        {"service failure", Value::object({{"err", 99}}), true, "", 2.0, 1, {"scan(isAddFriend)"}},
        {"unreadable",
         Value::object({{"data", Value::object({{"uid", 2001}})}}),
         true,
         "",
         2.0,
         1,
         {"scan(isAddFriend)"}},
        {"found without an id", Value::object({{"err", 0}}), true, "", 2.0, 1, {"scan(isAddFriend)"}},
        {"offline",
         Value::object({{"err", 8}}),
         false,
         "无法连接到服务器，请稍后再试",
         0,
         1,
         {"scan(isAddFriend)"}},
        {"found",
         Value::object({{"err", 0}, {"data", Value::object({{"uid", 2001}, {"icon", "k"}})}}),
         true,
         "",
         0,
         0,
         {"scan(isAddFriend)", "personCard(2001)"}},
    };
    // Each case starts a new recording, taps scan, pushes the counting scan screen where the
    // shell's screen would go, then passes p2001 to the completion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screens = recordScreens();
        if (c.answer)
            answer("/selectUserInfo", *c.answer);
        else
            failInTransport("/selectUserInfo");
        // Online cases set networkStatus to 2 and offline cases set it to 0.
        user->connection().networkStatus = c.online ? 2 : 0;
        ASSERT_TRUE(driver->tap(screen->scanButton));
        auto scanning = std::make_shared<ScanScreenStandIn>();
        push(scanning);
        screens.scanCompletion()("p2001");
        driver->settle();
        // Title and message are joined, so an alert with only one of them matches the case's
        // single string.
        EXPECT_EQ(alert() ? alert()->title() + alert()->message() : "", c.alert);
        if (alert()) {
            EXPECT_EQ(scanning->readsAgain, 0) << "not while the alert shows";
            driver->pressAlertButton("确定");
        }
        // Cases that show a toast wait its 2 s; a tenth of a second before the end, the screen
        // must not yet have been asked to read again.
        if (c.wait > 0) {
            driver->advance(c.wait - 0.1);
            EXPECT_EQ(scanning->readsAgain, 0) << "not while the toast shows";
            driver->advance(0.1);
        }
        // Only the found case leaves readsAgain at 0, because the card opened above the scan
        // screen.
        EXPECT_EQ(scanning->readsAgain, c.readsAgain);
        EXPECT_EQ(screens.calls(), c.opened);
        // Popping back to the add-friend screen gives the next case the same base for its scan
        // screen, and three seconds let toasts clear.
        stack->popToViewController(screen, false);
        driver->advance(3);
    }
}

} // namespace
} // namespace person_test
