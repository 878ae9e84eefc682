/*
 * Checks view animations against the fixture's loop clock, which the tests move forward by exact
 * amounts, and checks label measuring against the font metrics in force. The animation tests pin
 * down when a model value changes, when completions run, the order in which overlapping animations
 * end and how many animations are in flight. The slide test reads where a view shows as its frame
 * plus its presentation transform. The label tests measure with the fixed metrics, and then with a
 * doubled copy installed through a metrics scope; with the fixed metrics each Chinese character
 * here is 15 wide, an "a" is 7.5 wide and a line is 15 high.
 */
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

TEST_F(UiTest, AnimationReachesItsEndStateOnlyAfterDelayAndDuration) {
    auto view = View::create({0, 0, 100, 100});
    std::vector<bool> completions;
    View::animate(
        0.3, 0.2, AnimationOptions::CurveEaseOut, [&] { view->setAlpha(0); },
        [&](bool finished) { completions.push_back(finished); });
    // The delay of 0.3 plus the duration of 0.2 ends at 0.5 s, so at 0.49 s the alpha still reads
    // 1: the model value changes only at the end.
    loop.advance(core::seconds(0.49));
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_TRUE(completions.empty());
    // The last 0.01 s reaches 0.5 s, so the alpha reads 0 and the completion runs once, with true.
    loop.advance(core::seconds(0.01));
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(UiTest, AnimationsWithoutTimeApplyAtOnceAndCompleteOnTheNextTurn) {
    auto view = View::create({0, 0, 100, 100});
    bool completed = false;
    // With no time, the block runs inside the call, so the frame already shows the translation,
    // but the completion waits for the loop's next turn.
    View::animate(
        0, [&] { view->setTransform(Transform::translation(0, -130)); }, [&](bool) { completed = true; });
    EXPECT_EQ(view->frame().y(), -130);
    EXPECT_FALSE(completed);
    loop.runUntilIdle();
    EXPECT_TRUE(completed);
}

TEST_F(UiTest, ChainedAnimationsEndInTheOrderOfTheirTimes) {
    // Keyboard up, then down before the first animation ended: the view ends where it began.
    auto view = View::create({0, 0, 100, 100});
    // This one ends at 0.25 s; the second is scheduled at 0.1 s and ends at 0.35 s, so it is
    // applied last and leaves the identity.
    View::animate(0.25, [&] { view->setTransform(Transform::translation(0, -130)); });
    loop.advance(core::seconds(0.1));
    View::animate(0.25, [&] { view->setTransform(Transform::identity()); });
    loop.advance(core::seconds(1));
    EXPECT_TRUE(view->transform().isIdentity());
}

TEST_F(UiTest, AnAnimationIsInFlightFromItsSchedulingUntilItEnds) {
    // Counts are compared with the starting value, not with zero.
    const int before = View::animationsInFlight();
    View::animate(0.25, [] {});
    // A delay of 0.1 plus 0.3 ends at 0.4 s, after the first animation ends at 0.25 s.
    View::animate(0.1, 0.3, AnimationOptions::None, [] {});
    View::animate(0, [] {}); // applied at once: never in flight
    EXPECT_EQ(View::animationsInFlight(), before + 2);
    loop.advance(core::seconds(0.25));
    EXPECT_EQ(View::animationsInFlight(), before + 1);
    // 0.25 + 0.15 = 0.4 s, so the delayed animation has ended too.
    loop.advance(core::seconds(0.15));
    EXPECT_EQ(View::animationsInFlight(), before);
}

// A slide puts the view in its new place at once and draws it on the way there; a second
// slide under way starts from where the view shows.
TEST_F(UiTest, ASlideMovesTheFrameAtOnceAndDrawsTheWayThere) {
    auto view = View::create({0, 0, 100, 100});
    const int before = View::animationsInFlight();
    // The frame takes the new place at once, and the presentation transform offsets it back, so
    // the view first shows at the old origin.
    view->slideToFrame({100, 40, 100, 100}, 0.2);
    EXPECT_EQ(view->frame(), (Rect{100, 40, 100, 100}));
    EXPECT_EQ(View::animationsInFlight(), before + 1);
    const auto shownAt = [&] {
        const Transform t = view->presentationTransform();
        return Point{view->frame().x() + t.translateX, view->frame().y() + t.translateY};
    };
    EXPECT_EQ(shownAt(), (Point{0, 0}));
    loop.advance(core::seconds(0.1));
    // Halfway through 0.2 s, the view shows halfway from (0, 0) to (100, 40).
    EXPECT_EQ(shownAt(), (Point{50, 20}));
    // This slide starts from the shown (50, 20), so halfway along the way to (0, 40) is (25, 30).
    view->slideToFrame({0, 40, 100, 100}, 0.2);
    EXPECT_EQ(shownAt(), (Point{50, 20})) << "from where it shows";
    loop.advance(core::seconds(0.1));
    EXPECT_EQ(shownAt(), (Point{25, 30}));
    // With the same target, the slide under way goes on; a restart from (25, 30) would show (12.5,
    // 35) after another 0.1 s.
    view->slideToFrame({0, 40, 100, 100}, 0.2);
    EXPECT_EQ(shownAt(), (Point{25, 30})) << "already on its way there";
    loop.advance(core::seconds(0.1));
    EXPECT_EQ(shownAt(), (Point{0, 40}));
    EXPECT_TRUE(view->presentationTransform().isIdentity());
    EXPECT_EQ(View::animationsInFlight(), before);
    // No time: it is there at once.
    view->slideToFrame({50, 40, 100, 100}, 0.2);
    // A slide with no time drops the running slide and leaves no offset.
    view->slideToFrame({10, 40, 100, 100}, 0);
    EXPECT_FALSE(view->hasAnimation(View::kFrameSlide));
    EXPECT_EQ(shownAt(), (Point{10, 40}));
}

TEST_F(UiTest, LabelSizeFollowsTheTextLayout) {
    // Four characters at 15 each make 60 on one line; at width 31 two fit on each line; six
    // characters at width 30 need three lines but are cut to two; "ab" is 15 wide and the break
    // adds a second line.
    struct Case {
        const char* name;
        std::string text;
        int lines;
        double width;
        Size expected;
    } cases[] = {
        {"one line never wraps", "你好世界", 1, 20, {60, 15}},
        {"wraps at the width", "你好世界", 0, 31, {30, 30}},
        {"line limit", "你好世界你好", 2, 30, {30, 30}},
        {"explicit break", "ab\n你", 0, 100, {15, 30}},
        {"fractions round up", "a", 1, 0, {8, 15}}, // 7.5 wide
        {"empty", "", 0, 100, {0, 0}},
    };
    for (auto& c : cases) {
        auto label = Label::create();
        label->setFont(Font::systemFont(15));
        label->setNumberOfLines(c.lines);
        label->setText(c.text);
        // The height asked for is 0 while the results reach 30, so only the width limits the
        // layout.
        EXPECT_EQ(label->sizeThatFits({c.width, 0}), c.expected) << c.name;
    }
}

namespace {

// The fixed table at twice its width.
class WideAnimationTestMetrics : public graphics::FontMetrics {
public:
    // Doubles each advance but keeps ascent and descent, so a line stays 15 high.
    double advance(char32_t c, const graphics::Font& font) const override {
        return 2 * m_fixed->advance(c, font);
    }
    double ascent(const graphics::Font& font) const override { return m_fixed->ascent(font); }
    double descent(const graphics::Font& font) const override { return m_fixed->descent(font); }

private:
    // The fixed metrics, taken when the object is built.
    std::shared_ptr<const graphics::FontMetrics> m_fixed = graphics::FontMetrics::fixed();
};

} // namespace

// Sizes are remembered per text, font and width: a text measured again comes out the same,
// and other metrics measure it again.
TEST_F(UiTest, ALabelsRememberedSizeFollowsTheMetrics) {
    auto label = Label::create();
    label->setFont(Font::systemFont(15));
    label->setNumberOfLines(0);
    label->setText("你好 世界");
    const Size before = label->sizeThatFits({100, 0});
    // Four characters at 15 plus a space of 4 give 64 on one line.
    EXPECT_EQ(before, (Size{64, 15}));
    {
        // The scope puts the doubled metrics in force until the block ends.
        graphics::FontMetrics::Scope wide(std::make_shared<WideAnimationTestMetrics>());
        // With doubled widths, 30 + 30 + 8 + 30 = 98 fits within 100, so the last character goes
        // to a second line.
        EXPECT_EQ(label->sizeThatFits({100, 0}), (Size{98, 30})) << "wider now: \"界\" wraps";
    }
    // Once the scope is gone, the first size comes back, so a size remembered under other metrics
    // is not reused.
    EXPECT_EQ(label->sizeThatFits({100, 0}), before);
}
