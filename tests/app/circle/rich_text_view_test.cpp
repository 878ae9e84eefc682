// The circle's rich text view driven by touches: names, numbers and links tapped, the whole
// text highlighted, the copy menu, the fold, and the emoticons it draws.

#include "circle/WFTextView.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/MenuController.h"
#include "tests/support/circle_fixture.h"

#include <functional>

using namespace school;

namespace circle_test {
namespace {

using graphics::Point;
using graphics::Rect;

struct Recorder : WFCoretextDelegate, DetailViewControllerDelegate {
    void clickWFCoretext(const std::string& text, long index) override {
        clicks.emplace_back(text, index);
        if (onClick) onClick();
    }
    void longClickWFCoretext(const std::string& text, long index) override {
        longClicks.emplace_back(text, index);
    }
    void changeGoToPersonWithUid(const std::string& uid) override { people.push_back(uid); }

    std::vector<std::pair<std::string, long>> clicks;
    std::vector<std::pair<std::string, long>> longClicks;
    std::vector<std::string> people;
    std::function<void()> onClick;
};

using Calls = std::vector<std::pair<std::string, long>>;

// Widths at 14 points: CJK 14, "A" and "B" 8.75, "、" 14, ":" 3.5, lower-case letters 7
// ("t" 5.25, "/" 5.25).
class RichTextViewTest : public CircleTest {
protected:
    struct Setup {
        std::string raw;
        std::string shown;
        MatchedItems ranges;
        Rect frame{10, 100, 200, 24};
        long replyIndex = -1;
        std::optional<std::string> replyUid = std::nullopt;
        std::optional<std::vector<std::string>> favourUids = std::nullopt;
        bool canClickAll = true;
        bool fold = true;
    };

    std::shared_ptr<WFTextView> show(const Setup& s) {
        auto view = WFTextView::initWithFrame(s.frame);
        view->setDelegate(recorder);
        view->setDetailDelegate(recorder);
        view->setAttributedData(s.ranges);
        view->setIsFold(s.fold);
        view->setIsDraw(true);
        view->setReplyIndex(s.replyIndex);
        view->setReplyUid(s.replyUid);
        view->setFavourUidArr(s.favourUids);
        view->setCanClickAll(s.canClickAll);
        view->setOldString(s.raw, s.shown);
        window->addSubview(view);
        return view;
    }
    // A point of the view, in the window.
    Point at(const std::shared_ptr<WFTextView>& view, double x, double y) {
        return {view->frame().x() + x, view->frame().y() + y};
    }
    bool highlighted(const std::shared_ptr<WFTextView>& view) {
        return view->viewWithTag(WFTextView::kHighlightTag) != nullptr;
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(RichTextViewTest, ANameOpensItsPerson) {
    // The praise line "A、BB": each name opens its own praiser.
    auto praise = show({"A、BB",
                        "A、BB",
                        {{"{0, 1}", "A"}, {"{2, 2}", "BB"}},
                        {10, 100, 200, 24},
                        -1,
                        {},
                        std::vector<std::string>{"11", "22"},
                        false});
    struct Tap {
        double x;
        const char* uid;
        const char* name;
    };
    for (const Tap& t : {Tap{4, "11", "A"}, Tap{30, "22", "BB"},
                         // One past the end of "A" (the left half of "、") still counts as "A".
                         Tap{12, "11", "A"}}) {
        recorder->people.clear();
        recorder->clicks.clear();
        driver->tapAt(at(praise, t.x, 5));
        EXPECT_EQ(recorder->people, std::vector<std::string>{t.uid}) << t.x;
        EXPECT_EQ(recorder->clicks, (Calls{{t.name, -1}})) << t.x;
    }
    // Outside the names, a praise line that takes no whole-text taps does nothing.
    recorder->people.clear();
    recorder->clicks.clear();
    driver->tapAt(at(praise, 100, 5));
    driver->longPressAt(at(praise, 100, 5));
    EXPECT_TRUE(recorder->people.empty());
    EXPECT_TRUE(recorder->clicks.empty());
    EXPECT_FALSE(highlighted(praise));
    EXPECT_FALSE(ui::MenuController::shared().isMenuVisible());

    // A comment "A回复B:hi": both names open the commenter.
    auto comment = show({"A回复B:hi",
                         "A回复B:hi",
                         {{"{0, 1}", "A"}, {"{3, 1}", "B"}},
                         {10, 200, 200, 24},
                         2,
                         std::string("7")});
    recorder->people.clear();
    recorder->clicks.clear();
    driver->tapAt(at(comment, 4, 5));
    driver->tapAt(at(comment, 40, 5));
    EXPECT_EQ(recorder->people, (std::vector<std::string>{"7", "7"}));
    EXPECT_EQ(recorder->clicks, (Calls{{"A", 2}, {"B", 2}}));
    // Elsewhere on the line: the whole line, for an answer.
    recorder->clicks.clear();
    driver->tapAt(at(comment, 58, 5));
    EXPECT_EQ(recorder->clicks, (Calls{{"", 2}}));
    EXPECT_EQ(recorder->people.size(), 2u);
}

TEST_F(RichTextViewTest, AnOwnerMayChangeTheTextWhileTold) {
    // Told of a name on the tenth line, the owner gives the view a short text and a new width.
    std::string text;
    for (int i = 0; i < 9; ++i)
        text += "一二三四五六七八九十\n";
    text += "A";
    auto view = show({text, text, {{"{99, 1}", "A"}}, {10, 20, 200, 240}, 0, std::string("7")});
    recorder->onClick = [&] {
        view->setOldString("好", "好");
        view->setFrame({10, 20, 30, 240});
    };
    driver->tapAt(at(view, 3, 24 * 9 + 5));
    EXPECT_EQ(recorder->clicks, (Calls{{"A", 0}}));
    EXPECT_EQ(recorder->people, std::vector<std::string>{"7"});
    EXPECT_EQ(view->getTextLines(), 1);
}

TEST_F(RichTextViewTest, ALinkTapHighlightsTheWholeTextForAMoment) {
    auto post = show({"看http://a.cn好", "看http://a.cn好", {{"{1, 11}", "http://a.cn"}}});
    driver->tapAt(at(post, 30, 5));
    // The link is reported, then, as no person goes with it, the whole text.
    EXPECT_EQ(recorder->clicks, (Calls{{"http://a.cn", -1}, {"", -1}}));
    EXPECT_TRUE(recorder->people.empty());
    EXPECT_TRUE(logged("uid - (null)"));
    ASSERT_TRUE(highlighted(post));
    EXPECT_EQ(post->viewWithTag(WFTextView::kHighlightTag)->frame(), (Rect{0, 0, 200, 24}));
    driver->advance(0.29);
    EXPECT_TRUE(highlighted(post));
    driver->advance(0.02);
    EXPECT_FALSE(highlighted(post));
}

TEST_F(RichTextViewTest, ALongPressOffersCopy) {
    auto& menu = ui::MenuController::shared();
    struct Case {
        long replyIndex;
        std::string raw;
        std::string shown;
        double width; // of the text: one line
        std::pair<std::string, long> expected;
    };
    for (const Case& c : {Case{-1, "好[em:3:]看", "好 看", 47, {"好[em:3:]看", -1}},
                          Case{4, "A:好看", "A:好看", 40.25, {"", 4}}}) {
        recorder->longClicks.clear();
        auto view = show({c.raw, c.shown, {}, {10, 300, 200, 24}, c.replyIndex, std::string("7")});
        // Held down: the text darkened to its width, the menu above it.
        window->touchDown(at(view, 20, 5));
        driver->advance(1.0);
        ASSERT_TRUE(highlighted(view));
        EXPECT_EQ(view->viewWithTag(WFTextView::kHighlightTag)->frame().width(), c.width);
        EXPECT_EQ(menu.itemTitles(), std::vector<std::string>{"复制"});
        EXPECT_EQ(menu.arrowDirection(), ui::MenuArrowDirection::Down);
        EXPECT_LE(menu.menuFrame().maxY(), view->frame().minY());
        EXPECT_TRUE(view->isFirstResponder());
        window->touchUp(at(view, 20, 5));
        driver->settle();
        EXPECT_FALSE(highlighted(view));

        ASSERT_TRUE(driver->tap("MenuView/Button'复制'"));
        EXPECT_EQ(recorder->longClicks, Calls{c.expected});
        EXPECT_FALSE(menu.isMenuVisible());
        view->removeFromSuperview();
    }
}

TEST_F(RichTextViewTest, AFoldedTextClipsALinkAtTheFourthLine) {
    // Lines of 70: three of five CJK characters, then "http://" (where a line may end in a
    // link), the rest of the link and "好".
    const std::string text = "一二三四五六七八九十一二三四五http://abcdefg.cn 好";
    const MatchedItems link{{"{15, 17}", "http://abcdefg.cn"}};
    for (const bool fold : {true, false}) {
        auto view = show({text, text, link, {10, 100, 70, 120}, -1, {}, {}, true, fold});
        EXPECT_EQ(view->getTextLines(), 6);
        EXPECT_EQ(view->getTextHeight(), fold ? 96 : 144);
        EXPECT_EQ(view->limitCharIndex(), 22u);
        driver->tapAt(at(view, 20, 75));
        std::vector<Rect> selected;
        for (const auto& v : view->selectionsViews())
            selected.push_back(v->frame());
        if (fold)
            EXPECT_EQ(selected, (std::vector<Rect>{{0, 72, 38.5, 16}}));
        else
            EXPECT_EQ(selected, (std::vector<Rect>{{0, 72, 38.5, 16}, {0, 96, 64.75, 16}}));
        view->removeFromSuperview();
    }
    EXPECT_EQ(recorder->clicks,
              (Calls{{"http://abcdefg.cn", -1}, {"", -1}, {"http://abcdefg.cn", -1}, {"", -1}}));
}

TEST_F(RichTextViewTest, EmoticonsSitInTheirPlaceholders) {
    // Line 1: two pictures 19 apart from the start; line 2 starts with the third; a name
    // without a picture leaves its room empty.
    auto view = show({"[em:1:][em:2:][em:3:][em:99:]", "    ", {}, {0, 0, 40, 48}});
    ASSERT_EQ(view->getTextLines(), 2);
    ASSERT_EQ(view->emotionNames(), (std::vector<std::string>{"1", "2", "3", "99"}));
    graphics::Painter painter({60, 60}, 2.0);
    painter.fillRect({0, 0, 60, 60}, ui::Color::white());
    view->draw(painter);
    const auto face = [&](Point p) {
        const auto c = painter.pixelAt(p);
        return c.r > 0.9 && c.g > 0.6 && c.b < 0.4;
    };
    // Picture centres: x = pen + 2 + 7, y = baseline + 3 - 7.
    EXPECT_TRUE(face({9, 11}));
    EXPECT_TRUE(face({28, 11}));
    EXPECT_FALSE(face({18.5, 11}));
    EXPECT_TRUE(face({9, 35}));
    EXPECT_FALSE(face({28, 35}));
}

} // namespace
} // namespace circle_test
