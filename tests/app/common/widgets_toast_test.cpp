/*
 * Tests the toast helpers that show messages, caller views and an activity panel on a host, here
 * the fixture's window with centre x 160 and height 568. A toast fades in over 0.2 s, stays for
 * its duration, and fades out over 0.2 s before it leaves the host. toastsOn lists the toasts
 * still present, oldest first. Time moves only through the driver's advance, and expected frames
 * are built from textSize. The activity panel is looked up on its own, and at most one exists per
 * host.
 */
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "tests/support/widgets_fixture.h"

#include <string>
#include <vector>

using namespace school;

namespace {

using ui::Point;
using ui::Rect;
using ui::Size;

// Lays the text out in the 16-point system font within the given bounds and rounds each side up;
// the defaults leave the text unbounded.
Size textSize(const std::string& text, double maxWidth = 1e9, double maxHeight = 1e9) {
    graphics::TextLayoutOptions options;
    options.maxWidth = maxWidth;
    options.maxHeight = maxHeight;
    const Size s = graphics::TextLayout::layout(text, graphics::Font::systemFont(16), options).size;
    return {std::ceil(s.width), std::ceil(s.height)};
}

class ToastTest : public WidgetsTest {
protected:
    std::vector<std::shared_ptr<ToastView>> toasts() { return Toast::toastsOn(*window); }
};

TEST_F(ToastTest, PositionsOnTheHost) {
    auto& logged = logLines;
    const Size text = textSize("好");
    // The panel adds 10 on every side of the text, which makes 20 in each dimension.
    const Size panel{text.width + 20, text.height + 20};
    const struct {
        ToastPosition position;
        Point center;
        bool warns;
    } cases[] = {
        {"top", {160, panel.height / 2 + 10}, false},
        {"center", {160, 568 / 2 - 30}, false},
        {"Center", {160, 568 / 2 - 30}, false},
        {"bottom", {160, 568 - panel.height / 2 - 10}, false},
        {Point{50, 60}, {50, 60}, false},
        {"middle", {160, 568 - panel.height / 2 - 10}, true},
    };
    // Top sits 10 below the host's top edge, centre 30 above its middle (568 / 2 − 30 = 254), and
    // bottom 10 above its lower edge; a point is used as the centre itself. "Center" matches like
    // "center", and an unknown name logs one warning and falls back to bottom.
    for (const auto& c : cases) {
        logged.clear();
        Toast::makeToast(*window, "好", 1.0, c.position);
        // back() is the toast just made, since toasts from earlier cases may still be fading.
        auto shown = toasts().back();
        EXPECT_EQ(shown->frame(), Rect(c.center.x - panel.width / 2, c.center.y - panel.height / 2,
                                       panel.width, panel.height));
        EXPECT_EQ(logged.size(), c.warns ? 1u : 0u);
        if (c.warns && !logged.empty()) {
            EXPECT_EQ(logged[0], "Warning: Invalid position for toast.");
        }
    }
}

TEST_F(ToastTest, FadesInStaysItsDurationAndGoes) {
    Toast::makeToast(*window, "已退出登录", 2.0, "center");
    ASSERT_EQ(toasts().size(), 1u);
    // A new toast starts fully transparent, and its text is not found until the 0.2 s fade-in has
    // run.
    EXPECT_EQ(toasts()[0]->alpha(), 0);
    EXPECT_FALSE(driver->exists("'已退出登录'"));

    driver->advance(0.2);
    EXPECT_TRUE(driver->exists("ToastView/Label'已退出登录'"));
    driver->advance(2.0);
    // At 0.2 + 2.0 + 0.19 s the fade-out is still running; the last 0.01 s completes the 2.4 s and
    // removes the toast.
    driver->advance(0.19);
    EXPECT_TRUE(driver->exists("'已退出登录'"));
    driver->advance(0.01);
    EXPECT_TRUE(toasts().empty());

    // The short form: one second at the bottom.
    Toast::makeToast(*window, "登录成功");
    const Size text = textSize("登录成功");
    EXPECT_EQ(toasts()[0]->center(), Point(160, 568 - (text.height + 20) / 2 - 10));
    // The short form lasts 1 s plus the two 0.2 s fades.
    driver->advance(0.2 + 1.0 + 0.2);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(ToastTest, AViewOfTheCallersGoesAfterItsDurationToo) {
    auto panel = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 40});
    Toast::showToast(*window, panel, 1.5, "center");
    driver->advance(0.2 + 1.5);
    // After 0.2 + 1.5 s the caller's view is still there; it leaves the window only when the
    // fade-out ends.
    EXPECT_EQ(panel->superview(), window.get());
    driver->advance(0.2);
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(ToastTest, TapHidesEarlyAndToastsStackIndependently) {
    Toast::makeToast(*window, "一", 3.0, "center");
    driver->advance(0.5);
    Toast::makeToast(*window, "二", 3.0, "center");
    auto first = toasts()[0];
    auto second = toasts()[1];
    // Both toasts share the same centre; neither is shifted to make room for the other.
    EXPECT_EQ(first->center(), second->center());
    driver->advance(0.2);
    // The newest is uppermost: a tap on the shared place reaches it.
    ASSERT_TRUE(driver->tap(second));
    // The tapped toast fades out over 0.2 s, which leaves only the first.
    driver->advance(0.2);
    EXPECT_EQ(toasts(), std::vector<std::shared_ptr<ToastView>>{first});

    driver->advance(3.0); // 3.9 s: the first has gone at 0.2 + 3.0 + 0.2
    EXPECT_TRUE(toasts().empty());
    // The removed toast's timer is invalid, so it cannot fire after the tap has hidden the toast.
    EXPECT_FALSE(second->timer()->isValid());
}

TEST_F(ToastTest, PanelSizes) {
    // Nothing to show: no panel, and nothing breaks later.
    Toast::makeToast(*window, std::nullopt);
    EXPECT_TRUE(toasts().empty());
    driver->advance(2);

    // A long text wraps within 80 % of the host's width.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "通知内容";
    auto wrapped = Toast::viewForMessage(*window, longText, std::nullopt, nullptr);
    // 80 % of 320 × 568 is 256 × 454.4, the bounds the text is laid out in.
    const Size text = textSize(longText, 320 * 0.8, 568 * 0.8);
    // A text more than one line high and no wider than 256 shows that it wrapped.
    EXPECT_GT(text.height, textSize("通").height);
    EXPECT_LE(text.width, 256);
    EXPECT_EQ(wrapped->frame().size, Size(text.width + 20, text.height + 20));

    // A text higher than 80 % of the host is cut there.
    std::string huge;
    for (int i = 0; i < 30; ++i)
        huge += longText;
    auto cut = Toast::viewForMessage(*window, huge, std::nullopt, nullptr);
    // The text is cut at 80 % of the host height, so the panel is at most 454.4 + 20 high.
    EXPECT_LE(cut->frame().height(), 568 * 0.8 + 20);

    // With a picture: at least 100 x 100, the text 10 points right of the picture.
    auto withImage = Toast::viewForMessage(*window, "好", std::nullopt, graphics::Image::create(10, 10));
    // The width is 100 + text width + 10 and the height 100, even though the picture is only 10 ×
    // 10.
    EXPECT_EQ(withImage->frame().size, Size(100 + textSize("好").width + 10, 100));
    auto label = std::dynamic_pointer_cast<ui::Label>(withImage->subviews().front());
    ASSERT_TRUE(label);
    // The label is the first subview and starts right after the 100-wide picture area.
    EXPECT_EQ(label->frame().minX(), 100);

    // A title above the message, both left at 10.
    auto titled = Toast::viewForMessage(*window, "内容", std::string("标题"), nullptr);
    ASSERT_EQ(titled->subviews().size(), 2u);
    const double titleHeight = titled->subviews()[0]->frame().height();
    EXPECT_EQ(titled->subviews()[0]->frame().origin, Point(10, 10));
    // The message starts 10 below the title: 10 + titleHeight + 10.
    EXPECT_EQ(titled->subviews()[1]->frame().origin, Point(10, 20 + titleHeight));
}

TEST_F(ToastTest, OneActivityPanelPerHost) {
    Toast::hideToastActivity(*window); // none: nothing happens
    Toast::makeToastActivity(*window);
    auto panel = Toast::activityOn(*window);
    ASSERT_TRUE(panel);
    // The panel is 100 × 100 and centred at (160, 254), the centre position, so its top is 254 −
    // 50 = 204.
    EXPECT_EQ(panel->frame(), Rect(110, 568 / 2 - 30 - 50, 100, 100));
    Toast::makeToastActivity(*window, "top");
    // A second call keeps the existing panel, even for a different position.
    EXPECT_EQ(Toast::activityOn(*window), panel);
    driver->advance(0.2);
    EXPECT_TRUE(driver->exists("ToastActivityView/ActivityIndicatorView"));

    // A tap does nothing to it.
    driver->tapAt({160, 254});
    // The tap lands on the panel's centre, and the panel is still there a second later.
    driver->advance(1);
    EXPECT_EQ(Toast::activityOn(*window), panel);

    Toast::hideToastActivity(*window);
    driver->advance(0.2);
    // After the hide and its 0.2 s fade the panel is gone, and the next call makes a new one.
    EXPECT_FALSE(Toast::activityOn(*window));
    Toast::makeToastActivity(*window, "top");
    ASSERT_TRUE(Toast::activityOn(*window));
    EXPECT_NE(Toast::activityOn(*window), panel);
}

} // namespace
