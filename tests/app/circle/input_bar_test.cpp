// The comment input bar on a 320 x 568 screen: where it rests and rises, how it grows with the
// text, the length limit, and what the "评论" button hands over; the full-screen zoomer.

#include "circle/HcCustomKeyboard.h"
#include "circle/ImageFullscreenViewer.h"
#include "circle/YMReplyInputView.h"
#include "circle_pages_fixture.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"

namespace circle_pages_test {
namespace {

// Keeps each text that the talk button hands over, in order. An empty vector means the button has
// not handed anything over yet.
class RecordingBarDelegate : public HcCustomKeyboardDelegate {
public:
    // Copies the text when it is called, so a later clearing of the field does not change what was
    // recorded.
    void talkBtnClick(ui::TextView& textView) override { texts.push_back(textView.text()); }
    std::vector<std::string> texts;
};

// Each test gets a new screen, delegate and bar. The constructor pushes the screen, attaches the
// bar with the recording delegate, and settles, so the first frames a test reads are the resting
// ones.
class InputBarTest : public CirclePagesTest {
protected:
    InputBarTest() {
        push(screen);
        bar->textViewShowView(screen, delegate);
        // driver->settle() lets the bar's first layout finish before any test reads its frames.
        driver->settle();
    }
    // Taps the text view the way a user would, so the keyboard and the bar rise through their
    // normal path. The ASSERT only returns from this helper, not from the calling test.
    void focus() {
        ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(bar->mTextView)));
        settle();
    }

    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<RecordingBarDelegate> delegate = std::make_shared<RecordingBarDelegate>();
    std::shared_ptr<HcCustomKeyboard> bar = HcCustomKeyboard::create();
};

TEST_F(InputBarTest, RestsAtTheBottomAndRisesWithTheKeyboard) {
    // The bar sits flush with the bottom: 568 - 50 = 518. Inside it, the 240-wide field starts at
    // 10, and the 60-wide button starts at 255, ending 5 short of the right edge.
    EXPECT_EQ(bar->mBackView->frame(), ui::Rect(0, 518, 320, 50));
    EXPECT_EQ(bar->mSecondaryBackView->frame(), ui::Rect(10, 8, 240, 34));
    EXPECT_EQ(bar->mTalkBtn->frame(), ui::Rect(255, 10, 60, 28));
    focus();
    EXPECT_TRUE(bar->isTop);
    // With the keyboard up, the bar's bottom is 302 + 50 = 352, so the keyboard takes 568 - 352 =
    // 216 at the bottom.
    EXPECT_EQ(bar->mBackView->frame(), ui::Rect(0, 302, 320, 50));
    // The shade exists only while the bar is up. The ASSERT guards the read of its alpha.
    ASSERT_TRUE(bar->mHiddeView);
    EXPECT_DOUBLE_EQ(bar->mHiddeView->alpha(), 0.4);

    // A tap on the shade puts the keyboard away; the bar goes back and the shade goes.
    driver->tapAt({160, 100});
    settle();
    EXPECT_FALSE(bar->isTop);
    EXPECT_FALSE(driver->keyboardVisible());
    EXPECT_EQ(bar->mBackView->frame(), ui::Rect(0, 518, 320, 50));
    // The shade is removed and released, not merely hidden, so the pointer is empty.
    EXPECT_FALSE(bar->mHiddeView);
    EXPECT_TRUE(logged(HcCustomKeyboard::kHideLog));
}

TEST_F(InputBarTest, TheButtonRaisesTheKeyboardFirstThenHandsTheTextOver) {
    // With an empty field, the first tap only raises the keyboard, and the delegate gets nothing.
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(bar->mTalkBtn)));
    settle();
    EXPECT_TRUE(driver->keyboardVisible());
    EXPECT_TRUE(delegate->texts.empty());

    ASSERT_TRUE(driver->type("好的"));
    ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(bar->mTalkBtn)));
    settle();
    // The hand-over passes the typed text once, then empties the field and dismisses the keyboard.
    EXPECT_EQ(delegate->texts, std::vector<std::string>{"好的"});
    EXPECT_EQ(bar->mTextView->text(), "");
    EXPECT_FALSE(driver->keyboardVisible());
}

TEST_F(InputBarTest, GrowsUpwardWithTheTextUpToItsLimit) {
    focus();
    // The bottom is taken after the rise, so growth is checked against the raised position.
    const double bottom = bar->mBackView->frame().maxY();
    double lastHeight = 50;
    bool grew = false, stopped = false;
    // At most 20 lines are typed. Both flags must be set by then, so the limit has to be reached
    // within 20 lines.
    for (int line = 0; line < 20 && !stopped; ++line) {
        ASSERT_TRUE(driver->type(line == 0 ? "第一行" : "\n再一行"));
        driver->settle();
        const double content = bar->mTextView->contentSize().height;
        if (content > HcCustomKeyboard::kGrowthLimit) {
            // Past the limit the bar keeps its last height and the text scrolls.
            EXPECT_DOUBLE_EQ(bar->mBackView->frame().height(), lastHeight);
            stopped = true;
            break;
        }
        // The bar is 19 taller than the text's content and the field is 16 shorter than the bar. A
        // content height of 31 gives 50 and 34, which are the resting frames.
        const double height = content + 19;
        EXPECT_DOUBLE_EQ(bar->mBackView->frame().height(), height);
        EXPECT_DOUBLE_EQ(bar->mSecondaryBackView->frame().height(), height - 16);
        // The bottom edge stays fixed, so any growth goes upward.
        EXPECT_DOUBLE_EQ(bar->mBackView->frame().maxY(), bottom);
        grew = grew || height > 50;
        lastHeight = height;
    }
    EXPECT_TRUE(grew);
    EXPECT_TRUE(stopped);
}

// Units are UTF-16 code units as counted by utf16Length, so an emoji counts as 2.
TEST_F(InputBarTest, KeepsTheTextWithin240Units) {
    focus();
    struct Case {
        const char* name;
        std::string text;
        std::size_t units;
    };
    // After 239 single-unit letters, the next character starts at unit 240.
    const std::string a239(239, 'a');
    const Case cases[] = {
        {"300 pasted", std::string(300, 'x'), 240},
        // A two-unit character over the 240th and 241st units stays whole.
        {"straddling", a239 + "😀" + "bc", 241},
        {"ending at 240", a239 + "b", 240},
    };
    // Each case starts from an empty field and pastes the text in one go. For example, 239 + 2 for
    // the emoji gives 241, and "bc" is dropped, while 239 + 1 gives exactly 240.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar->mTextView->setText("");
        ASSERT_TRUE(driver->paste(c.text));
        EXPECT_EQ(foundation::text::utf16Length(bar->mTextView->text()), c.units);
    }
    // At 240 units typing at the end is refused.
    bar->mTextView->setText("");
    ASSERT_TRUE(driver->paste(std::string(240, 'y')));
    // The result of typing is not asserted, because the keystroke may be refused.
    driver->type("z");
    EXPECT_EQ(bar->mTextView->text(), std::string(240, 'y'));
}

// After the screen is popped and the fixture drops its own pointer, the screen must be freed, even
// though the bar is still alive in the fixture.
TEST_F(InputBarTest, HoldsItsScreenWeakly) {
    std::weak_ptr<ui::ViewController> gone = screen;
    stack->popToRootViewController(false);
    // This releases the fixture's strong reference. settle() lets pending animations let go of
    // theirs.
    screen.reset();
    settle();
    EXPECT_TRUE(gone.expired());
}

} // namespace
} // namespace circle_pages_test

namespace circle_pages_test {
namespace {

// Builds thumbnails in the window and finds the full-screen view the shared viewer puts up.
class ZoomerTest : public CirclePagesTest {
protected:
    // Gives the view an image only when a dimension is positive. With 0 x 0 the view has no image
    // at all. The view is added to the window so its frame is in window coordinates.
    std::shared_ptr<ui::ImageView> thumbnail(int w, int h, const ui::Rect& frame) {
        auto view = ui::ImageView::create(frame);
        if (w > 0 || h > 0) view->setImage(graphics::Image::create(w, h));
        window->addSubview(view);
        return view;
    }
    // Returns the window's scroll view that holds a subview tagged 1, or null once the viewer is
    // gone.
    std::shared_ptr<ui::ScrollView> shown() const {
        for (const auto& v : window->subviews())
            if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v); scroll && scroll->viewWithTag(1))
                return scroll;
        return nullptr;
    }
    // The viewer is one shared instance, so each case must close it before the next opens.
    std::shared_ptr<ImageFullscreenViewer> viewer = ImageFullscreenViewer::sharedImageFullscreenViewer();
};

TEST_F(ZoomerTest, FillsTheScreenAndGoesBackOnATap) {
    struct Case {
        const char* name;
        int w, h;
        bool tall;
        ui::Rect frame;
        double topInset;
    };
    // For the square, 100 x 100 fills the width, giving 320 x 320, and (568 - 320) / 2 = 124 above
    // it. For the tall case, 100 x 400 fills the height, giving 568 / 4 = 142 wide, placed at x
    // (320 - 142) / 2 = 89.
    const Case cases[] = {
        // A square on a portrait screen fills the width, centred by the top inset.
        {"square", 100, 100, false, {0, 0, 320, 320}, 124},
        {"tall", 100, 400, true, {(320 - 142) * 0.5, 0, 142, 568}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = thumbnail(c.w, c.h, {20, 300, 50, 50});
        viewer->showImage(source);
        settle();
        auto scroll = shown();
        ASSERT_TRUE(scroll);
        EXPECT_EQ(viewer->isTall(), c.tall);
        // The start frame is the thumbnail's window frame, unchanged by the zoom.
        EXPECT_EQ(viewer->startFrame(), ui::Rect(20, 300, 50, 50));
        EXPECT_EQ(viewer->imageView->frame(), c.frame);
        EXPECT_DOUBLE_EQ(scroll->contentInset().top, c.topInset);
        EXPECT_DOUBLE_EQ(scroll->alpha(), 1.0);
        // A tap on the scroll view closes the viewer; after settling, shown() finds nothing.
        ASSERT_TRUE(driver->tap(std::static_pointer_cast<ui::View>(scroll)));
        settle();
        EXPECT_FALSE(shown());
    }
}

// A thumbnail with no image must not open the viewer.
TEST_F(ZoomerTest, APictureOfNoSizeIsNotShown) {
    viewer->showImage(thumbnail(0, 0, {20, 300, 50, 50}));
    settle();
    EXPECT_FALSE(shown());
}

} // namespace
} // namespace circle_pages_test

namespace circle_pages_test {
namespace {

// Counts close requests from the reply bar.
class ClosingDelegate : public InputDelegate {
public:
    void destorySelf() override { ++closed; }
    int closed = 0;
};

class ReplyBarTest : public CirclePagesTest {
protected:
    // The bar's bottom is at 524 + 44 = 568, the bottom of the screen. The constructor expects the
    // bar's text view to take focus on its own.
    ReplyBarTest() {
        push(screen);
        bar = YMReplyInputView::initWithFrame({0, 524, 320, 44}, screen->view());
        bar->delegate = closing;
        screen->view()->addSubview(bar);
        settle();
    }
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ClosingDelegate> closing = std::make_shared<ClosingDelegate>();
    std::shared_ptr<YMReplyInputView> bar;
};

// Return with an empty text sends nothing, even 0.2 later. With text, it sends between 0.05 and
// 0.15 after the key: the close fires once and the bar hides.
TEST_F(ReplyBarTest, ReturnSendsATenthOfASecondLaterAndOnlyWithText) {
    ASSERT_TRUE(bar->textView->isFirstResponder());
    driver->pressReturn();
    driver->advance(0.2);
    EXPECT_EQ(closing->closed, 0) << "an empty text is not sent";
    EXPECT_FALSE(bar->isHidden());

    ASSERT_TRUE(driver->type("好的"));
    driver->pressReturn();
    // The text is unchanged, so return inserts no newline.
    EXPECT_EQ(bar->text(), "好的") << "return inserts no line break";
    driver->advance(0.05);
    EXPECT_EQ(closing->closed, 0);
    driver->advance(0.1);
    EXPECT_EQ(closing->closed, 1);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->text(), "好的") << "the owner reads the text after closing";
}

// Long text raises the bar to 78 and no further, keeping the bottom at 568. Emptying the text
// brings it back to 44.
TEST_F(ReplyBarTest, GrowsWithTheTextToAtMost78) {
    EXPECT_DOUBLE_EQ(bar->frame().height(), 44);
    const double bottom = bar->frame().maxY();
    // substr(0, 230) of the 400 letters is just 230 letters.
    bar->setText(std::string(400, 'w').substr(0, 230));
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().height(), 78);
    EXPECT_DOUBLE_EQ(bar->frame().maxY(), bottom);
    bar->setText("");
    settle();
    EXPECT_DOUBLE_EQ(bar->frame().height(), 44);
}

// The field is empty here, so the answer depends only on where the insertion lands. 239 + 1 ends
// at 240 and is allowed; 239 + 2 ends at 241 and 240 + 1 ends at 241, both refused; an empty
// insert is allowed.
TEST_F(ReplyBarTest, ChangesAreLimitedByTheirPosition) {
    ui::TextView& input = *bar->textView;
    struct Case {
        std::size_t at;
        const char* inserted;
        bool allowed;
    };
    const Case cases[] = {{239, "a", true}, {239, "ab", false}, {240, "a", false}, {0, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at) + c.inserted);
        EXPECT_EQ(bar->textViewShouldChangeText(input, {c.at, 0}, c.inserted), c.allowed);
    }
}

} // namespace
} // namespace circle_pages_test
