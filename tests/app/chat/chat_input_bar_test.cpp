// The input bar: its frames, how it follows the keyboard and grows with its text, the
// 240-unit limit, when the send button sends, and the hold-to-talk tick.

#include "chat/KeyBordVIew.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewController.h"
#include "tests/support/chat_fixture.h"

using namespace school;

namespace chat_test {
namespace {

using graphics::Rect;

// Stores each call so tests can check what the bar reported: every sent text in order, the tag of
// the button passed when the tool panel is asked to open, and how many times it was asked to
// close. It implements only the base delegate interface, so it also serves as the delegate that
// cannot record.
class PlainDelegate : public KeyBordVIewDelegate {
public:
    void talkBtnClick(ui::TextView& textView) override { sent.push_back(textView.text()); }
    void chatToolShow(ui::Button& addBtn) override { toolShows.push_back(addBtn.tag()); }
    void chatToolHide() override { ++toolHides; }

    std::vector<std::string> sent;
    std::vector<int> toolShows;
    int toolHides = 0;
};

// Adds the recording and frame interfaces. The tests expect beginRecord, finishRecord and
// frameChanged calls only with this delegate; with a PlainDelegate a hold only ticks (see the last
// hold test).
class RecordingBarDelegate : public PlainDelegate,
                             public KeyBordVIewRecordDelegate,
                             public KeyBordVIewFrameDelegate {
public:
    void beginRecord() override { ++begins; }
    void finishRecord() override { ++finishes; }
    void frameChanged(double height) override { keyboardHeights.push_back(height); }

    int begins = 0;
    int finishes = 0;
    std::vector<double> keyboardHeights;
};

// Observes both notification names before anything is built, so every post from build onward is
// counted. It installs the controller as root and settles so the controller's view exists before
// build adds the bar to it.
class InputBar : public ChatTest {
protected:
    InputBar() {
        for (const char* name : {"SpeekBtnpress", "ScrollCurrent"})
            recorder.observe(name);
        window->setRootViewController(controller);
        driver->settle();
    }

    // textViewShowView puts the bar's views into the controller's view and keeps the delegate.
    // Settling lets that layout and any observers run before a test reads frames.
    void build(const std::shared_ptr<KeyBordVIewDelegate>& d) {
        bar->textViewShowView(controller, d);
        driver->settle();
    }
    // Taps into the text view and waits for the keyboard to be up.
    void raiseKeyboard() {
        ASSERT_TRUE(driver->tap(bar->mTextView));
        // Advancing by the keyboard's animation time lets the bar finish moving with it, so frames
        // read next are final.
        driver->advance(ui::Keyboard::kAnimationDuration);
    }
    // A hold on the hold-to-talk button for that long, let go over it.
    void hold(double seconds) {
        // In text mode the hold-to-talk button is hidden, so the voice toggle is tapped first. A
        // second hold finds it already shown and does not toggle back to text.
        if (bar->speakBtn->isHidden()) driver->tap(bar->voiceBtn);
        ASSERT_TRUE(driver->longPress(bar->speakBtn, seconds));
    }
    // Counts posts of that name since the fixture was built.
    std::size_t posts(const char* name) const { return recorder.posts(name).size(); }

    Recorder recorder;
    std::shared_ptr<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    std::shared_ptr<KeyBordVIew> bar = std::make_shared<KeyBordVIew>();
    std::shared_ptr<RecordingBarDelegate> delegate = std::make_shared<RecordingBarDelegate>();
};

// The window is 568 high: the 50-high bar sits at y 518 (568 - 50). The text view lies 0.5 inside
// its backing view, and the hold-to-talk button takes the same frame, so the toggle swaps one for
// the other in place.
TEST_F(InputBar, BuildsAtTheBottomOfTheWindowsView) {
    build(delegate);
    EXPECT_EQ(bar->mBackView->frame(), (Rect{0, 518, 320, 50}));
    EXPECT_EQ(bar->mBackView->superview(), controller->view().get());
    EXPECT_EQ(bar->mSecondaryBackView->frame(), (Rect{53, 8, 175.5, 34}));
    EXPECT_EQ(bar->mTextView->frame(), (Rect{0.5, 0.5, 174.3, 33}));
    EXPECT_EQ(bar->mTalkBtn->frame(), (Rect{270, 0, 50, 50}));
    EXPECT_EQ(bar->mTalkBtn->currentTitle(), "发送");
    EXPECT_EQ(bar->voiceBtn->frame(), (Rect{10, 8.5, 33, 33}));
    EXPECT_EQ(bar->addBtn->frame(), (Rect{238.5, 8.5, 33, 33}));
    EXPECT_EQ(bar->speakBtn->frame(), bar->mTextView->frame());
    EXPECT_EQ(bar->speakBtn->tag(), KeyBordVIew::kSpeakButtonTag);
    EXPECT_EQ(bar->speakBtn->currentTitle(), "按住说话");
    EXPECT_TRUE(bar->speakBtn->isHidden());
    EXPECT_FALSE(bar->isTop);
    // Both button images must have loaded, not fallen back to a placeholder.
    for (const auto& button : {bar->voiceBtn, bar->addBtn})
        EXPECT_FALSE(button->currentImage()->isPlaceholder()) << button->currentImage()->name();

    // The toggle switches to hold-to-talk and back, closing the tool panel each time.
    ASSERT_TRUE(driver->tap(bar->voiceBtn));
    EXPECT_FALSE(bar->speakBtn->isHidden());
    EXPECT_TRUE(bar->mTextView->isHidden());
    EXPECT_EQ(bar->voiceBtn->image(ui::ControlState::Normal)->name(), "ToolViewKeyboard@2x.png");
    ASSERT_TRUE(driver->tap(bar->voiceBtn));
    EXPECT_TRUE(bar->speakBtn->isHidden());
    EXPECT_EQ(bar->voiceBtn->image(ui::ControlState::Highlighted)->name(), "ToolViewInputVoiceHL@2x.png");
    // Each of the two toggle taps asked the delegate to close the tool panel once.
    EXPECT_EQ(delegate->toolHides, 2);

    ASSERT_TRUE(driver->tap(bar->addBtn));
    // The add button passes itself to chatToolShow, and its tag is 0.
    EXPECT_EQ(delegate->toolShows, std::vector<int>{0});
}

TEST_F(InputBar, FollowsTheKeyboardAndForgetsUnsentText) {
    build(delegate);
    raiseKeyboard();
    EXPECT_TRUE(bar->isTop);
    EXPECT_EQ(delegate->toolHides, 1) << "editing closes the tool panel";
    // Right above the keyboard (216 high), in front of the window's other views.
    EXPECT_EQ(bar->mBackView->frame(), (Rect{0, 302, 320, 50}));
    EXPECT_EQ(controller->view()->subviews().back(), bar->mBackView);
    // Raising the keyboard posts ScrollCurrent once and reports the keyboard height through
    // frameChanged once.
    EXPECT_EQ(posts("ScrollCurrent"), 1u);
    EXPECT_EQ(delegate->keyboardHeights, std::vector<double>{216});

    driver->type("你好");
    driver->dismissKeyboard();
    driver->advance(ui::Keyboard::kAnimationDuration);
    EXPECT_FALSE(bar->isTop);
    // Text that was typed but not sent is dropped when the keyboard goes down.
    EXPECT_EQ(bar->mTextView->text(), "");
    EXPECT_EQ(bar->mBackView->frame(), (Rect{0, 518, 320, 50}));
    EXPECT_EQ(bar->mSecondaryBackView->frame(), (Rect{50, 8, 175.5, 34}));

    // Editing again also starts from an empty text.
    bar->mTextView->setText("留下的字");
    // The text set while the keyboard is down is cleared on the next raise, and each raise closes
    // the tool panel again.
    raiseKeyboard();
    EXPECT_EQ(bar->mTextView->text(), "");
    EXPECT_EQ(delegate->toolHides, 2);
}

TEST_F(InputBar, GrowsWithItsTextUpToTheCap) {
    build(delegate);
    raiseKeyboard();
    // The bar's bottom edge while the keyboard is up: 302 + 50.
    const double bottom = 352;
    // The return key starts a second line: the bar grows to show both, none scrolled away.
    driver->type("行");
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(bar->mBackView->frame().height(), 59);
    EXPECT_EQ(bar->mTextView->contentOffset().y, 0);
    EXPECT_LE(bar->mTextView->contentSize().height, bar->mTextView->bounds().height());
    // Two deletions remove the second line's character and the line break, leaving one character.
    driver->deleteBackward(2);
    // A line of the 12-point font is 12 high, the text view adds 16: the bar is that + 19.
    const struct {
        int lines;
        double barHeight;
    } steps[] = {{1, 47}, {2, 59}, {10, 155}, {11, 155}, {12, 155}};
    std::string text;
    for (const auto& step : steps) {
        // Adds lines until the text has step.lines of them. The empty() test makes the first step
        // type one character. Each later line is a break and a character, so step 2 turns "行" into
        // "行\n行".
        while (static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1 < step.lines ||
               text.empty()) {
            if (!text.empty()) {
                driver->type("\n");
                text += "\n";
            }
            driver->type("行");
            text += "行";
        }
        const Rect frame = bar->mBackView->frame();
        EXPECT_EQ(frame.height(), step.barHeight) << step.lines << " lines";
        // The bar grows upward: its bottom stays on the keyboard's top whatever its height.
        EXPECT_EQ(frame.maxY(), bottom) << step.lines << " lines";
        EXPECT_EQ(bar->mSecondaryBackView->frame(), (Rect{50, 8, 175.5, step.barHeight - 16})) << step.lines;
        EXPECT_EQ(bar->mTextView->frame().height(), step.barHeight - 17) << step.lines;
    }
    // Deleting lines fits the height anew.
    driver->deleteBackward(6);
    EXPECT_EQ(bar->mBackView->frame(), (Rect{0, bottom - 143, 320, 143}));
    // Every text change logs this line, and the typing above made well over ten changes.
    EXPECT_GT(recorder.lineCount("文字改变"), 10);

    // After a text was sent, the window asks for one line again.
    foundation::NotificationCenter::defaultCenter().post("changeSize");
    EXPECT_EQ(bar->mBackView->frame(), (Rect{0, 302, 320, 50}));
    EXPECT_EQ(bar->mSecondaryBackView->frame(), (Rect{50, 8, 175.5, 34}));
}

// Length is counted in UTF-16 units. A character that starts below the limit is kept whole even
// past it: 239 'a' + U+1F600 (2 units) = 241 stays. A character that starts at unit 240 is
// dropped. The family sequence is three 2-unit emoji and two 1-unit joiners, 8 units: 236 + 8 =
// 244 stays.
TEST_F(InputBar, KeepsTheTextTo240UnitsWithoutSplittingACharacter) {
    build(delegate);
    raiseKeyboard();
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // 8 units, one character
    const struct {
        const char* name;
        std::string paste;
        std::string kept;
    } cases[] = {
        {"plain text", std::string(300, 'a'), std::string(240, 'a')},
        {"an emoji across the limit stays whole", std::string(239, 'a') + "\U0001F600" + std::string(59, 'b'),
         std::string(239, 'a') + "\U0001F600"},
        {"an emoji right after the limit goes", std::string(240, 'a') + "\U0001F600" + "b",
         std::string(240, 'a')},
        {"a joined emoji across the limit stays whole", std::string(236, 'a') + family + "bbb",
         std::string(236, 'a') + family},
        {"at the limit nothing is cut", std::string(240, 'c'), std::string(240, 'c')},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty text so the pastes do not add up.
        bar->mTextView->setText("");
        ASSERT_TRUE(driver->paste(c.paste)) << c.name;
        EXPECT_EQ(bar->mTextView->text(), c.kept) << c.name;
    }
    // Full: a further character is refused.
    driver->type("d");
    EXPECT_EQ(bar->mTextView->text(), std::string(240, 'c'));

    // Text being composed is left alone until it is committed.
    bar->mTextView->setText(std::string(235, 'a'));
    driver->compose("zhonghuarenmin");
    // While composing, the 14 marked letters count on top of 235 units: 249, over the limit but
    // not cut.
    EXPECT_EQ(foundation::text::utf16Length(bar->mTextView->text()), 249u);
    driver->commit("中华人民共和国万岁");
    // On commit only 240 - 235 = 5 of the 9 characters fit.
    EXPECT_EQ(bar->mTextView->text(), std::string(235, 'a') + "中华人民共");
}

TEST_F(InputBar, SendsOnlyWhileTheKeyboardIsUp) {
    build(delegate);
    bar->mTextView->setText("你好");
    // With the keyboard down, the send button neither sends nor reports empty content, even though
    // the text view holds text.
    ASSERT_TRUE(driver->tap(bar->mTalkBtn));
    EXPECT_TRUE(delegate->sent.empty());
    EXPECT_EQ(recorder.lineCount("内容为空"), 0);

    raiseKeyboard();
    // Raising the keyboard cleared the text, so this tap finds it empty and logs that instead of
    // sending.
    ASSERT_TRUE(driver->tap(bar->mTalkBtn));
    EXPECT_TRUE(delegate->sent.empty());
    EXPECT_EQ(recorder.lineCount("内容为空"), 1);

    driver->type("明天见");
    ASSERT_TRUE(driver->tap(bar->mTalkBtn));
    EXPECT_EQ(delegate->sent, std::vector<std::string>{"明天见"});
}

TEST_F(InputBar, HoldToTalkEndsOnReleaseOrAtTheSixtiethTick) {
    build(delegate);
    // A 3.5 s hold: SpeekBtnpress is posted once, recording begins and finishes once, and the tick
    // log stops at "kbod4". Afterwards seconds() reads 1, no recording is running and the timer is
    // gone.
    hold(3.5);
    EXPECT_EQ(posts("SpeekBtnpress"), 1u);
    EXPECT_EQ(delegate->begins, 1);
    EXPECT_EQ(delegate->finishes, 1);
    EXPECT_EQ(recorder.lineCount("kbod4"), 1);
    EXPECT_EQ(recorder.lineCount("kbod5"), 0);
    EXPECT_EQ(bar->seconds(), 1);
    EXPECT_FALSE(bar->isRecording());
    EXPECT_FALSE(bar->timer);

    // Held for 70 s: the sixtieth tick ends it, the release sends nothing more.
    hold(70);
    EXPECT_EQ(delegate->begins, 2);
    EXPECT_EQ(delegate->finishes, 2);
    EXPECT_EQ(recorder.lineCount("kbod61"), 1);
    EXPECT_EQ(recorder.lineCount("kbod62"), 0);

    // Let go far outside the button: the hold ends too.
    bar->mBackView->layoutIfNeeded();
    const ui::Point centre = bar->speakBtn->convertPoint(bar->speakBtn->bounds().center(), nullptr);
    window->touchDown(centre);
    driver->advance(2);
    // Releasing 300 points above the centre is outside the button, and the hold still ends: a
    // third finish and a third post.
    window->touchUp({centre.x, centre.y - 300});
    driver->settle();
    EXPECT_EQ(delegate->finishes, 3);
    EXPECT_EQ(posts("SpeekBtnpress"), 3u);

    // The window's slide gesture takes a hold over: the tick stops, nothing is sent.
    window->touchDown(centre);
    driver->advance(1);
    // The red title is set so the test can check that the cancel path puts the normal title colour
    // back to gray.
    bar->speakBtn->setTitleColor(ui::Color::red(), ui::ControlState::Normal);
    bar->cleanTimer();
    window->touchCancel();
    driver->advance(5);
    EXPECT_EQ(bar->seconds(), 1);
    // Five more seconds pass after cleanTimer with no further tick, and touchCancel does not call
    // finishRecord.
    EXPECT_EQ(recorder.lineCount("kbod3"), 3) << "no tick after cleanTimer";
    EXPECT_EQ(delegate->finishes, 3);
    EXPECT_EQ(bar->speakBtn->titleColor(ui::ControlState::Normal), ui::Color::gray());
}

TEST_F(InputBar, AHoldWithADelegateThatDoesNotRecordOnlyTicks) {
    // With a delegate lacking the recording interface, a hold still ticks and posts but never
    // counts as recording.
    build(std::make_shared<PlainDelegate>());
    hold(3.5);
    EXPECT_EQ(recorder.lineCount("kbod4"), 1);
    EXPECT_EQ(posts("SpeekBtnpress"), 1u);
    EXPECT_FALSE(bar->isRecording());
    EXPECT_FALSE(bar->timer);
}

TEST_F(InputBar, ASecondBuildHearsEachNotificationOnce) {
    build(delegate);
    auto second = std::make_shared<ui::ViewController>();
    window->setRootViewController(second);
    // Building again moves the back view to the second controller's view. The counts below then
    // show each notification is handled once, not once per build.
    bar->textViewShowView(second, delegate);
    driver->settle();
    EXPECT_EQ(bar->mBackView->superview(), second->view().get());
    raiseKeyboard();
    EXPECT_EQ(posts("ScrollCurrent"), 1u);
    EXPECT_EQ(delegate->keyboardHeights.size(), 1u);
    driver->type("好");
    EXPECT_EQ(recorder.lineCount("文字改变"), 1);
}

} // namespace
} // namespace chat_test
