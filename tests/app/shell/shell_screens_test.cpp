// The shell's side of the navigation seam: which screen each opening makes, how it is set up,
// the own-profile rule, the placeholder of a screen not built yet, and what happens without a
// stack or without any screens installed.

#include "apps/VQSScanViewController.h"
#include "apps/aboutWebPageViewController.h"
#include "chat/ChatWindowViewController.h"
#include "circle/PersonInfoViewController.h"
#include "common/navigation/ScanViewStyle.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "contacts/BingNewStuViewController.h"
#include "contacts/PersonDetailViewController.h"
#include "me/userCenterViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"
#include "shell/MainTabBarViewController.h"
#include "shell/ShellScreens.h"
#include "signup/RPTPwdViewController.h"
#include "signup/RegMainInfoViewController.h"
#include "tests/support/app_test.h"

namespace shell_screens_test {
namespace {

using namespace school;
using foundation::Value;

// Fixture with a navigation stack as the root of a key window, and with the current user's uid set
// to "1001", which the own-profile cases compare against.
class ShellScreensTest : public test::AppTest {
protected:
    ShellScreensTest() {
        auto user = Util::getCurrentUserInfo();
        user->identity().uid = "1001";
        user->connection().networkStatus = 0; // the screens opened send nothing
        // The stack must be the root of a visible key window for its pushes to be shown, and top()
        // reads what those pushes left.
        window = std::make_shared<ui::Window>();
        nav = std::make_shared<mainNavViewController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // The stack is detached from the window before the fixture's members are destroyed.
    ~ShellScreensTest() override { window->setRootViewController(nullptr); }

    // The screen the last opening pushed, once its slide has ended.
    template <class T> std::shared_ptr<T> top() {
        // Half a second of loop time lets the push slide finish, and runUntilIdle then runs what
        // that advance made ready, so topViewController is the new screen.
        loop.advance(core::seconds(0.5));
        loop.runUntilIdle();
        auto shown = nav->topViewController();
        EXPECT_TRUE(shown->hidesBottomBarWhenPushed()) << "every opening hides the tab bar";
        // The cast gives null when the top screen is of another type, which is why every caller
        // asserts on the result before using it.
        return std::dynamic_pointer_cast<T>(shown);
    }

    // Bound once when the fixture is built; the last test empties the environment's screens and
    // calls Screens::shared() again instead of using this reference.
    Screens& screens = Screens::shared();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<mainNavViewController> nav;
};

// The fixture's own uid is "1001", yet "01001" also opens the personal centre while "" and "abc"
// open the card, so the own-id test is not plain string equality.
TEST_F(ShellScreensTest, APersonOpensAsTheCardOrForTheOwnIdAsThePersonalCentre) {
    const struct {
        const char* uid;
        bool own;
    } cases[] = {{"2001", false}, {"1001", true}, {"01001", true}, {"", false}, {"abc", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        screens.personCard(nav, c.uid);
        if (c.own) {
            EXPECT_TRUE(top<userCenterViewController>());
        } else {
            auto card = top<PersonDetailViewController>();
            ASSERT_TRUE(card);
            EXPECT_EQ(card->uid(), c.uid);
            EXPECT_FALSE(card->needBack());
        }
        // Popping back to the root without animation leaves each case's single push alone on the
        // stack, so the next top() sees only the next case's screen.
        nav->popToRootViewController(false);
    }
    // From a conversation the card goes back to it, whoever it shows.
    screens.conversationPeerCard(nav, "2001");
    auto card = top<PersonDetailViewController>();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->needBack());
}

TEST_F(ShellScreensTest, EachOpeningSetsItsScreenUp) {
    // The destination id, the destination type and the title are handed to the chat screen as
    // given.
    screens.conversation(nav, "501", "1", "三年级一班");
    auto chat = top<ChatWindowViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->destId(), "501");
    EXPECT_EQ(chat->destType(), "1");
    EXPECT_EQ(chat->title(), "三年级一班");

    auto head = graphics::Image::named("ic_head.png");
    screens.personPosts(nav, "2001", Value(4), "李雷", head);
    auto posts = top<PersonInfoViewController>();
    ASSERT_TRUE(posts);
    EXPECT_EQ(posts->uid(), "2001");
    EXPECT_EQ(posts->userType(), Value(4));
    EXPECT_EQ(posts->titleNmae(), "李雷");
    EXPECT_EQ(posts->headImage(), head);

    std::string found;
    // The completion is called directly below, so the test checks that the scanned text reaches
    // the callback unchanged, without a camera.
    screens.scan(nav, "isAddFriend", ScanViewStyle::corners(1, "scan_line_green"), "提示",
                 [&](const std::string& text) { found = text; });
    auto scan = top<VQSScanViewController>();
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->statusType(), "isAddFriend");
    EXPECT_EQ(scan->tipStr(), std::optional<std::string>("提示"));
    ASSERT_TRUE(scan->style());
    EXPECT_EQ(scan->style()->cornerStyle, 1);
    EXPECT_TRUE(scan->isQQSimulator()) << "the torch bar";
    ASSERT_TRUE(scan->completionBlock());
    scan->completionBlock()("p2001");
    EXPECT_EQ(found, "p2001");

    screens.bindingConfirm(nav, Value::object({{"xm", "陈悦"}}));
    auto confirm = top<BingNewStuViewController>();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->msgDict()["xm"], Value("陈悦"));
    // Nothing is popped between these openings, so the stack holds the root plus the chat, posts,
    // scan and confirmation screens: five.
    EXPECT_EQ(nav->viewControllers().size(), 5u) << "each above the one before";

    screens.signUpConfirmation(nav, 2);
    auto confirmation = top<RegMainInfoViewController>();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->statusType(), 2);

    screens.webPageHtml(nav, "<p>放假</p>");
    auto page = top<aboutWebPageViewController>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->url());
    EXPECT_EQ(page->htmlStr(), "<p>放假</p>");
}

TEST_F(ShellScreensTest, ThePasswordResetOpensTheFormOfItsUserType) {
    // User type 4 gets the student form, and types 1 and 2 share the parents-and-teachers form;
    // the forms are compared by address to check which shared instance was chosen.
    for (const auto& [utype, students] : {std::pair{4, true}, {1, false}, {2, false}}) {
        screens.passwordReset(nav, utype);
        auto shown = top<RPTPwdViewController>();
        ASSERT_TRUE(shown) << utype;
        EXPECT_EQ(&shown->twin(),
                  students ? &RPTPwdViewController::students() : &RPTPwdViewController::parentsAndTeachers());
        EXPECT_TRUE(shown->hidesBottomBarWhenPushed());
    }
}

TEST_F(ShellScreensTest, WithoutAStackOrWithoutScreensNothingOpens) {
    // A null stack opens nothing, and the scan with null style, no tip and no completion is also
    // dropped, so only the root remains.
    screens.personCard(nullptr, "2001");
    screens.scan(nullptr, "isBinding", nullptr, std::nullopt, nullptr);
    loop.runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // An environment in which nothing installed the screens says so and opens nothing.
    env().setScreens(nullptr);
    // Screens::shared() is called again here because the environment's screens were just cleared;
    // the opening is refused and logged instead.
    Screens::shared().conversation(nav, "2001", "0", "李老师");
    loop.runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(logged("screens: none installed, conversation not opened"));
}

} // namespace
} // namespace shell_screens_test
