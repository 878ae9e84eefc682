/*
 * Drives WindowInput with pointer and key events against a small window and checks what reaches
 * the views: touch phases on a logging view, scrolling of a scroll view, editing and return on a
 * focused text field, and Escape acting as back. The fixture lays its views out so each point used
 * hits one view: 50,50 the pad, 160,350 the scroller, 100,470 the field. A separate test draws the
 * keyboard picture for several keyboard types and counts dark pixels to see that keys are
 * labelled.
 */
#include "frontend/KeyboardPicture.h"
#include "frontend/WindowInput.h"
#include "platform/graphics/FontFile.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/prerequisite.h"
#include "tests/support/ui_fixture.h"

#include <string>
#include <vector>

using namespace school;

using namespace ui;
using Kind = InputEvent::Kind;

namespace {

// Records each touch phase with the window location it came with.
struct TouchLog : View {
    std::vector<std::string> log;
    void record(const char* phase, const Touches& touches) {
        // Only the first touch is logged, and its coordinates are truncated to whole numbers.
        const Point p = touches.front().windowLocation;
        log.push_back(std::string(phase) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    void touchesBegan(const Touches& t) override { record("began", t); }
    void touchesMoved(const Touches& t) override { record("moved", t); }
    void touchesEnded(const Touches& t) override { record("ended", t); }
    void touchesCancelled(const Touches& t) override { record("cancelled", t); }
};

struct ReturnLog : TextFieldDelegate {
    int returns = 0;
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return true;
    }
};

InputEvent pointer(Kind kind, double x, double y) {
    return {kind, {x, y}, {}};
}

struct WindowInputTest : UiTest {
    std::shared_ptr<TouchLog> pad = std::make_shared<TouchLog>();
    std::shared_ptr<ScrollView> scroller = std::make_shared<ScrollView>(Rect{0, 200, 320, 200});
    std::shared_ptr<TextField> field = TextField::create({10, 450, 300, 40});
    std::shared_ptr<ReturnLog> returns = std::make_shared<ReturnLog>();
    WindowInput input{window};

    WindowInputTest() {
        pad->setFrame({0, 0, 320, 200});
        window->addSubview(pad);
        scroller->setContentSize({320, 1000});
        window->addSubview(scroller);
        field->setDelegate(returns);
        window->addSubview(field);
    }
    // A press and a release at one point with no move between is a tap; on the field it gives the
    // focus.
    void click(double x, double y) {
        input.handle(pointer(Kind::PointerDown, x, y));
        input.handle(pointer(Kind::PointerUp, x, y));
    }
};

} // namespace

TEST_F(WindowInputTest, SmallWobblesStayATapAndLargerMovesBecomeADrag) {
    struct Case {
        const char* name;
        std::vector<InputEvent> events; // after the button went down at 50,50
        // Until the pointer leaves the slop around the press, moves are not reported and the
        // release lands at the press point, so wobbles up to 54,52 end at 50,50. The first move
        // past the slop (70,50, after a swallowed 52,50) starts the drag, and from then on every
        // move is reported, even back at 51,50. A far release with no move between gets a move
        // inserted before it.
        std::vector<std::string> touches;
    } cases[] = {
        {"still", {pointer(Kind::PointerUp, 50, 50)}, {"began 50,50", "ended 50,50"}},
        {"wobbling within the slop",
         {pointer(Kind::PointerMove, 52, 51), pointer(Kind::PointerMove, 53, 53),
          pointer(Kind::PointerUp, 54, 52)},
         {"began 50,50", "ended 50,50"}},
        {"dragging",
         {pointer(Kind::PointerMove, 52, 50), pointer(Kind::PointerMove, 70, 50),
          pointer(Kind::PointerMove, 90, 60), pointer(Kind::PointerUp, 90, 60)},
         {"began 50,50", "moved 70,50", "moved 90,60", "ended 90,60"}},
        {"dragging back to the start",
         {pointer(Kind::PointerMove, 70, 50), pointer(Kind::PointerMove, 51, 50),
          pointer(Kind::PointerUp, 51, 50)},
         {"began 50,50", "moved 70,50", "moved 51,50", "ended 51,50"}},
        {"released far off with no move between",
         {pointer(Kind::PointerUp, 90, 50)},
         {"began 50,50", "moved 90,50", "ended 90,50"}},
    };
    // Each case begins with a fresh press at 50,50 on the pad, so the previous case must have
    // ended its tracking, which the last check of the loop confirms.
    for (const auto& c : cases) {
        pad->log.clear();
        EXPECT_TRUE(input.handle(pointer(Kind::PointerDown, 50, 50))) << c.name;
        // The touch begins with the press, not the release, so that holding still is a long press.
        EXPECT_EQ(pad->log, std::vector<std::string>{"began 50,50"}) << c.name;
        for (const auto& e : c.events)
            input.handle(e);
        EXPECT_EQ(pad->log, c.touches) << c.name;
        EXPECT_FALSE(window->isTracking()) << c.name;
    }

    pad->log.clear();
    // Without a press, moves and releases are refused and reach no view.
    EXPECT_FALSE(input.handle(pointer(Kind::PointerMove, 80, 80))) << "no button down";
    EXPECT_FALSE(input.handle(pointer(Kind::PointerUp, 80, 80)));
    EXPECT_TRUE(pad->log.empty());
}

TEST_F(WindowInputTest, ADragScrollsAndAClickDoesNot) {
    input.handle(pointer(Kind::PointerDown, 160, 350));
    // A 1,2 wobble inside the scroller stays a tap, so the content does not move.
    input.handle(pointer(Kind::PointerMove, 161, 352));
    input.handle(pointer(Kind::PointerUp, 161, 352));
    EXPECT_EQ(scroller->contentOffset(), (Point{0, 0}));

    input.handle(pointer(Kind::PointerDown, 160, 350));
    // The finger climbs 100 points in steps of 10 and the offset ends at exactly 100, so the
    // scroll follows the whole travel from the press.
    for (double y = 340; y >= 250; y -= 10)
        input.handle(pointer(Kind::PointerMove, 160, y));
    input.handle(pointer(Kind::PointerUp, 160, 250));
    EXPECT_EQ(scroller->contentOffset(), (Point{0, 100}));
}

TEST_F(WindowInputTest, KeysEditTheFocusedInput) {
    EXPECT_FALSE(input.handle({Kind::Text, {}, "x"})) << "nothing focused";
    EXPECT_FALSE(input.handle({Kind::Backspace, {}, {}}));

    click(100, 470);
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(input.handle({Kind::Text, {}, "ab"}));
    EXPECT_TRUE(input.handle({Kind::Text, {}, "中文"})); // an input method commits several at once
    // Backspace removes the last character, not the last byte: "ab中文" becomes "ab中".
    EXPECT_TRUE(input.handle({Kind::Backspace, {}, {}}));
    EXPECT_EQ(field->text(), "ab中");
    EXPECT_TRUE(input.handle({Kind::Return, {}, {}}));
    EXPECT_EQ(returns->returns, 1);
    // A number pad has no return key: Enter does nothing there.
    field->setKeyboardType(KeyboardType::NumberPad);
    // The key is refused and the delegate is not asked.
    EXPECT_FALSE(input.handle({Kind::Return, {}, {}}));
    EXPECT_EQ(returns->returns, 1);
}

TEST_F(WindowInputTest, EscapeGoesBackAsTheScreensBackButtonsDo) {
    ui::test::Driver driver{window};
    // The fixture's views are taken off so only the navigation stack lies under the keys.
    for (const auto& view : std::vector<std::shared_ptr<View>>{pad, scroller, field})
        view->removeFromSuperview();
    auto root = std::make_shared<ViewController>();
    auto pushed = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(root);
    window->setRootViewController(nav);
    driver.settle();
    // A stack holding only its root has nothing to pop, so Escape is refused.
    EXPECT_FALSE(input.handle({Kind::Escape, {}, {}})) << "nothing to go back from";

    nav->pushViewController(pushed, false);
    driver.settle();
    // An alert takes the key alone: its cancel button, the screen stays.
    auto alert =
        std::make_shared<AlertView>("删除好友", "", nullptr, "取消", std::vector<std::string>{"确定"});
    int pressed = -1;
    alert->setClickedButtonHandler([&](int index) { pressed = index; });
    alert->show();
    driver.settle();
    EXPECT_TRUE(input.handle({Kind::Escape, {}, {}}));
    // Escape presses the alert's cancel button, index 0, and leaves the pushed screen on top.
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_EQ(nav->topViewController(), pushed);

    // The back arrow.
    EXPECT_TRUE(input.handle({Kind::Escape, {}, {}}));
    // The stack is checked only after advancing 0.4 seconds, giving the pop time to run.
    driver.advance(0.4);
    EXPECT_EQ(nav->topViewController(), root);

    // A presented screen without a bar is closed.
    auto sheet = std::make_shared<ViewController>();
    // A screen presented over the root, with no bar of its own, is dismissed by Escape.
    root->presentViewController(sheet, false);
    driver.settle();
    EXPECT_TRUE(input.handle({Kind::Escape, {}, {}}));
    driver.advance(0.4);
    EXPECT_FALSE(root->presentedViewController());
}

TEST(KeyboardPictureTest, TheKeysOfTheFocusedInputsKeyboardAreLabelled) {
    // The test is skipped when the shared font file is unavailable.
    SC_REQUIRE_PREREQUISITE(graphics::FontFile::shared(),
                            "the CJK font (fonts-wqy-microhei) is not installed");
    // The keyboard's 216 points fill the bottom of the 568-point-tall canvas, from 352 down.
    const Rect frame{0, 352, 320, 216};
    // Dark pixels (a label or a sign) inside the rectangle.
    auto inked = [](const graphics::Painter& painter, const Rect& r) {
        int dark = 0;
        // Each whole point is sampled at its centre, hence the 0.5 offset; a pixel counts as dark
        // when all three channels are below 0.3.
        for (double y = r.minY() + 0.5; y < r.maxY(); y += 1)
            for (double x = r.minX() + 0.5; x < r.maxX(); x += 1) {
                const Color c = painter.pixelAt({x, y});
                dark += c.r < 0.3 && c.g < 0.3 && c.b < 0.3;
            }
        return dark;
    };
    const struct {
        KeyboardType type;
        ReturnKeyType returnKey;
        Rect labelled;     // inside a key (clear of its round corners) that must show its label
        std::string title; // of the return key
    } cases[] = {
        // "q", the first letter key; the return key of a text view writes a new line.
        {KeyboardType::Default, ReturnKeyType::Default, {10, 362, 17, 38}, "换行"},
        {KeyboardType::Default, ReturnKeyType::Search, {10, 362, 17, 38}, "搜索"},
        // "1" of the number pad, which has no return key.
        {KeyboardType::NumberPad, ReturnKeyType::Default, {12, 362, 86, 38}, ""},
    };
    for (const auto& c : cases) {
        graphics::Painter painter({320, 568});
        // The canvas starts black, so any drawing above the keyboard would show at 160,300.
        painter.fillRect({0, 0, 320, 568}, Color::black());
        drawKeyboardPicture(painter, frame, c.type, c.returnKey);
        EXPECT_EQ(painter.pixelAt({160, 300}), Color::black()) << "above the keyboard nothing changes";
        // More than ten dark pixels inside the key show that its label or sign was drawn there.
        EXPECT_GT(inked(painter, c.labelled), 10) << c.title;
        // The number pad case expects an empty title, as that keyboard has no return key.
        EXPECT_EQ(returnKeyTitle(c.type, c.returnKey), c.title);
    }
}
