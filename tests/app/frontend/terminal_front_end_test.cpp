#include "common/widgets/Toast.h"
#include "frontend/TerminalFrontEnd.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

#include <sstream>

using namespace school;
using namespace ui;
using Outcome = TerminalFrontEnd::Outcome;

namespace {

struct ReturnCount : TextFieldDelegate {
    int returns = 0;
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return true;
    }
};

struct TerminalFrontEndTest : UiTest {
    std::ostringstream out;
    // No wait: each test sets the screen up before a command.
    TerminalFrontEnd terminal{window, loop, out, core::Duration::zero()};
    ui::test::Driver driver{window};
};

} // namespace

TEST_F(TerminalFrontEndTest, ASwipeStartsInTheMiddleAndFailsWhenItMovedNothing) {
    // A list whose middle is a view far taller than the screen: the finger goes down in the
    // middle of the screen, not at the middle of that view, which lies below the screen.
    auto list = std::make_shared<ScrollView>(window->bounds());
    list->setContentSize({320, 3000});
    list->addSubview(View::create({0, 0, 320, 2000}));
    window->addSubview(list);
    EXPECT_EQ(terminal.execute("swipe up"), Outcome::Ok);
    EXPECT_EQ(list->contentOffset(), (Point{0, 284}));

    // A button alone in the middle keeps the finger: nothing moves, and the swipe says so.
    list->removeFromSuperview();
    window->addSubview(Button::create(ButtonType::Custom, {0, 184, 320, 200}));
    out.str("");
    EXPECT_EQ(terminal.execute("swipe up"), Outcome::Failed);
    EXPECT_NE(out.str().find("the swipe moved nothing: the Button in the middle of the screen"),
              std::string::npos)
        << out.str();
}

TEST_F(TerminalFrontEndTest, KeysDeleteACharacterAndANumberPadHasNoReturnKey) {
    auto returns = std::make_shared<ReturnCount>();
    auto field = TextField::create({10, 100, 300, 40});
    field->setDelegate(returns);
    field->setKeyboardType(KeyboardType::NumberPad);
    window->addSubview(field);
    EXPECT_EQ(terminal.execute("key backspace"), Outcome::Failed) << "nothing has the focus";

    ASSERT_TRUE(driver.tap(field));
    driver.advance(1); // the keyboard is up
    ASSERT_TRUE(driver.type("139000000012"));
    EXPECT_EQ(terminal.execute("key backspace"), Outcome::Ok);
    EXPECT_EQ(field->text(), "13900000001");

    out.str("");
    EXPECT_EQ(terminal.execute("key return"), Outcome::Failed);
    EXPECT_NE(out.str().find("a number pad, which has no return key"), std::string::npos) << out.str();
    field->setKeyboardType(KeyboardType::Default);
    EXPECT_EQ(terminal.execute("key return"), Outcome::Ok);
    EXPECT_EQ(returns->returns, 1);
    EXPECT_EQ(terminal.execute("key escape"), Outcome::Failed);
}

TEST_F(TerminalFrontEndTest, BackOnATabsFirstScreenStaysThere) {
    // The log-in screen's stack with the tab bar pushed on it, as after a log-in.
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({std::make_shared<NavigationController>(std::make_shared<ViewController>())},
                             false);
    auto root = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    root->pushViewController(tabs, false);
    window->setRootViewController(root);
    driver.settle();

    EXPECT_EQ(terminal.execute("back"), Outcome::Ok);
    EXPECT_NE(out.str().find("nothing to go back from"), std::string::npos) << out.str();
    EXPECT_EQ(root->topViewController(), tabs);
}

TEST_F(TerminalFrontEndTest, ExpectAndCountReadWhatIsDrawnAndWhatToastsSaid) {
    // A badge too narrow for its text draws "…" in its place; a post left with an emoticon key
    // as text; an input of one line's height scrolled to the second line of its text; a toast
    // that is gone by the time of the check.
    auto badge = Label::create({10, 100, 20, 30});
    badge->setFont(Font::boldSystemFont(22));
    badge->setText("今天");
    window->addSubview(badge);
    auto post = Label::create({10, 200, 300, 30});
    post->setText("作业[em:5:]");
    window->addSubview(post);
    auto input = TextView::create({10, 300, 200, 36});
    input->setFont(Font::systemFont(16));
    input->setText("第一行\n第二行");
    input->scrollToEnd();
    window->addSubview(input);
    Toast::makeToast(*window, "连接服务器失败，请重试", 2.0, "center");
    const struct {
        std::string command;
        Outcome outcome;
    } cases[] = {
        {"expect 今天", Outcome::Failed},
        {"count 0 今天", Outcome::Ok},
        {"count 0 ~'[em:'", Outcome::Failed},
        {"count 1 Label~'[em:'", Outcome::Ok},
        {"count 0 Label~'今天'", Outcome::Ok},
        {"expect TextView~'第二行'", Outcome::Ok},
        {"count 0 TextView~'第一行'", Outcome::Ok},
        {"count 1 连接服务器失败，请重试", Outcome::Ok}, // fading in
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminal.execute(c.command), c.outcome) << c.command << "\n" << out.str();

    for (int step = 0; step < 6; ++step) // in, on show for 2 s, out
        driver.advance(0.5);
    ASSERT_EQ(driver.findAll("ToastView").size(), 0u);
    EXPECT_EQ(terminal.execute("count 0 连接服务器失败，请重试"), Outcome::Failed)
        << "said since the last action";
    EXPECT_EQ(terminal.execute("expect 连接服务器失败，请重试"), Outcome::Ok);
    EXPECT_EQ(terminal.execute("back"), Outcome::Ok);
    EXPECT_EQ(terminal.execute("count 0 连接服务器失败，请重试"), Outcome::Ok)
        << "said before the last action";

    badge->setFrame({10, 100, 60, 30});
    EXPECT_EQ(terminal.execute("expect 今天"), Outcome::Ok) << out.str();
}
