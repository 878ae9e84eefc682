/*
 * Tests the text field, the shared keyboard and the text view by driving them as a user would,
 * through taps, inserted text, backspace and return. The fixture and the delegates record each
 * hook and control event in the order it happens. Each test then compares the whole log at once,
 * so it checks both which calls happen and their order. The UiTest base provides the window, the
 * run loop clock and the notification recorder that all of these tests share.
 */
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {

// Logs every hook and can refuse some of them.
struct FieldDelegate : TextFieldDelegate {
    // Each hook call is appended here, and tests compare the whole vector, so any extra or missing
    // call fails them.
    std::vector<std::string> log;
    bool allowBegin = true;
    // Lengths are in UTF-16 units, so an emoji counts as 2 and a Chinese character counts as 1.
    std::size_t maxLength = 1000; // in UTF-16 units
    bool textFieldShouldBeginEditing(TextField&) override {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
    bool textFieldShouldChangeCharacters(TextField& f, TextRange range, const std::string& s) override {
        log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '" +
                      s + "'");
        // The check is the current length, minus the units being replaced, plus the units being
        // inserted. For example, with "ab" inserting "😀" at {2,0}, this gives 2 - 0 + 2 = 4, which
        // is over a limit of 3, so the edit is refused.
        return textediting::utf16Length(f.text()) - range.length + textediting::utf16Length(s) <= maxLength;
    }
    bool textFieldShouldReturn(TextField&) override {
        log.push_back("return");
        return true;
    }
};

struct TextFieldTest : UiTest {
    // The frame spans x 10–210 and y 10–40 in window coordinates, so tapField's point (50,20) and
    // the clear-button tap at x 200 both land inside it.
    std::shared_ptr<TextField> field = TextField::create({10, 10, 200, 30});
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
    std::vector<std::string> events;
    TextFieldTest() {
        window->addSubview(field);
        field->setDelegate(delegate);
        // Only these three events are logged. The end-on-exit event is added in one test only,
        // because adding it changes what pressReturn does.
        const std::pair<unsigned, const char*> kinds[] = {{ControlEvent::EditingDidBegin, "EditingDidBegin"},
                                                          {ControlEvent::EditingChanged, "EditingChanged"},
                                                          {ControlEvent::EditingDidEnd, "EditingDidEnd"}};
        // The name is captured as a std::string so that each lambda keeps its own copy.
        for (auto [event, name] : kinds)
            field->addAction(event, [this, name = std::string(name)](Control&) { events.push_back(name); });
    }
    // A full touch-down and touch-up at the same point counts as a tap, and a tap on the field
    // asks it to begin editing.
    void tapField() {
        window->touchDown({50, 20});
        window->touchUp({50, 20});
    }
};

} // namespace

TEST_F(TextFieldTest, TapTypeAndResignCallTheHooksInOrder) {
    record({kTextFieldTextDidChangeNotification});
    tapField();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    field->insertText("1");
    field->insertText("3");
    // With the caret after "13", backspace asks to replace range {1,1} with "", which removes the
    // '3'.
    field->deleteBackward();
    field->resignFirstResponder();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 '1'",
                                                       "change 1,0 '3'", "change 1,1 ''", "didEnd"}));
    EXPECT_EQ(events, (std::vector<std::string>{"EditingDidBegin", "EditingChanged", "EditingChanged",
                                                "EditingChanged", "EditingDidEnd"}));
    EXPECT_EQ(field->text(), "1");
    // One notification is posted for each accepted edit, and beginning or ending editing posts
    // none.
    ASSERT_EQ(notifications.size(), 3u);
    EXPECT_EQ(notifications[0].sender, field.get());
}

// A refused begin leaves the field without focus and never raises the keyboard.
TEST_F(TextFieldTest, RefusalsChangeNothing) {
    delegate->allowBegin = false;
    tapField();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::shared().isVisible());

    delegate->allowBegin = true;
    delegate->maxLength = 3;
    ASSERT_TRUE(field->becomeFirstResponder());
    // This drops the EditingDidBegin from becomeFirstResponder, so that only change events are
    // compared below.
    events.clear();
    field->insertText("ab");
    field->insertText("😀"); // two UTF-16 units: 4 > 3
    field->insertText("c");
    // "c" is accepted because 2 + 1 = 3, which does not exceed the limit.
    EXPECT_EQ(field->text(), "abc");
    // A refused insert sends no EditingChanged, so only the two accepted inserts appear.
    EXPECT_EQ(events, (std::vector<std::string>{"EditingChanged", "EditingChanged"}));
    field->setText("x");
    EXPECT_EQ(events.size(), 2u) << "text set in code sends no event";
}

TEST_F(TextFieldTest, RangesAreUtf16AndBackspaceTakesAWholeCharacter) {
    field->becomeFirstResponder();
    // "中" is one unit and "😀" is two, so the caret sits at 3.
    field->insertText("中😀");
    field->deleteBackward();
    // Backspace removes the whole surrogate pair at {1,2}, not just one unit.
    EXPECT_EQ(delegate->log.back(), "change 1,2 ''");
    EXPECT_EQ(field->text(), "中");
    field->setSelectedRange({0, 0});
    field->insertText("a");
    EXPECT_EQ(field->text(), "a中");
    // After the insert at 0, the caret moves past the new character.
    EXPECT_EQ(field->selectedRange(), (TextRange{1, 0}));
}

TEST_F(TextFieldTest, SecureEntryClearButtonAndReturn) {
    field->setSecureTextEntry(true);
    field->setText("pa😀");
    // Secure display shows one bullet per character. "pa😀" has three characters, although it is
    // four UTF-16 units.
    EXPECT_EQ(field->texts(), std::vector<std::string>{"•••"});

    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    // In WhileEditing mode the button stays hidden until the field is editing and has text.
    EXPECT_FALSE(field->isClearButtonVisible());
    field->becomeFirstResponder();
    field->insertText("pw");
    EXPECT_TRUE(field->isClearButtonVisible());
    events.clear();
    window->touchDown({200, 25}); // the clear button at the right end
    window->touchUp({200, 25});
    EXPECT_EQ(field->text(), "");
    // Clearing by the button counts as a user edit, so it sends EditingChanged but no begin or end
    // event.
    EXPECT_EQ(events, std::vector<std::string>{"EditingChanged"});

    // Return: asks the delegate; gives up the keyboard only with an end-on-exit action.
    field->pressReturn();
    // The delegate agreed to return, but with no end-on-exit action the field keeps focus.
    EXPECT_TRUE(field->isFirstResponder());
    field->addAction(ControlEvent::EditingDidEndOnExit, [](Control&) {});
    field->pressReturn();
    EXPECT_FALSE(field->isFirstResponder());
    // The delegate is asked on both presses, whether or not the field then resigns.
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "return"), 2);
}

TEST_F(TextFieldTest, ASecureFieldClearsWhenEditingBeginsAgain) {
    struct Case {
        const char* name;
        bool secure;
        bool clearsOnBeginEditing;
        bool clears;
    };
    // A secure field clears by itself when editing begins again, while a plain field clears only
    // when clearsOnBeginEditing is set.
    const Case cases[] = {
        {"plain", false, false, false},
        {"secure", true, false, true},
        {"plain, asked to clear", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without focus so that the tap below begins a fresh editing session.
        field->resignFirstResponder();
        field->setSecureTextEntry(c.secure);
        field->setClearsOnBeginEditing(c.clearsOnBeginEditing);
        // Setting text in code sends no event, so this resets the leftover text without adding to
        // the log.
        field->setText("");
        tapField();
        field->insertText("wrong");
        field->resignFirstResponder();
        events.clear();

        // Typing again after leaving the field: a secure field does not add to hidden text.
        tapField();
        field->insertText("right");
        EXPECT_EQ(field->text(), c.clears ? "right" : "wrongright");
        // When the field clears, the clearing adds one EditingChanged before the one for "right".
        const std::vector<std::string> expected =
            c.clears ? std::vector<std::string>{"EditingDidBegin", "EditingChanged", "EditingChanged"}
                     : std::vector<std::string>{"EditingDidBegin", "EditingChanged"};
        EXPECT_EQ(events, expected) << "the clearing is a change too";
    }
    // An empty secure field has nothing to clear and tells of no change.
    field->resignFirstResponder();
    field->setSecureTextEntry(true);
    field->setText("");
    events.clear();
    tapField();
    // With nothing to clear, only the begin event is sent.
    EXPECT_EQ(events, std::vector<std::string>{"EditingDidBegin"});
}

// --- Keyboard

TEST_F(UiTest, KeyboardNotificationsCarryTheEndFrameAndFollowTheClock) {
    auto a = TextField::create({10, 10, 100, 30});
    auto b = TextField::create({10, 50, 100, 30});
    window->addSubview(a);
    window->addSubview(b);
    auto& names = record({kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                          kKeyboardWillHideNotification, kKeyboardDidHideNotification});

    a->becomeFirstResponder();
    // Will-show is posted as soon as focus is taken, while did-show waits for the animation.
    EXPECT_EQ(names, std::vector<std::string>{kKeyboardWillShowNotification});
    const auto& info = notifications[0].userInfo;
    // The end frame sits at the screen bottom: 568 - 216 = 352.
    EXPECT_EQ(rectFromValue(info[kKeyboardFrameEndUserInfoKey]), Rect(0, 352, 320, 216));
    // The keyboard starts just below the screen, at y 568.
    EXPECT_EQ(rectFromValue(info[kKeyboardFrameBeginUserInfoKey]), Rect(0, 568, 320, 216));
    EXPECT_EQ(info[kKeyboardAnimationDurationUserInfoKey].doubleValue(), 0.25);
    loop.advance(core::seconds(0.2));
    // At 0.2 s of a 0.25 s animation, did-show has not been posted yet.
    EXPECT_EQ(names.size(), 1u);
    loop.advance(core::seconds(0.05));
    EXPECT_EQ(names.back(), kKeyboardDidShowNotification);

    // Moving to another field keeps the keyboard up.
    names.clear();
    b->becomeFirstResponder();
    loop.advance(core::seconds(1));
    // Switching fields posts a new show pair and no hide pair.
    EXPECT_EQ(names, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidShowNotification}));
    EXPECT_TRUE(Keyboard::shared().isVisible());

    names.clear();
    window->endEditing(true);
    loop.advance(core::seconds(1));
    EXPECT_EQ(names, (std::vector<std::string>{kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
    // The hide end frame lies off-screen again, at y 568.
    EXPECT_EQ(rectFromValue(notifications.back().userInfo[kKeyboardFrameEndUserInfoKey]),
              Rect(0, 568, 320, 216));
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

// Each case pairs a screen size with an end frame whose y is the screen height minus the keyboard
// height, for example 667 - 216 = 451, 736 - 226 = 510 and 1024 - 264 = 760.
TEST_F(UiTest, KeyboardHeightFollowsTheDevice) {
    struct Case {
        Size screen;
        Rect end;
    } cases[] = {{{320, 568}, {0, 352, 320, 216}},
                 {{375, 667}, {0, 451, 375, 216}},
                 {{414, 736}, {0, 510, 414, 226}},
                 {{768, 1024}, {0, 760, 768, 264}}};
    for (auto& c : cases) {
        Screen::main().setSize(c.screen);
        // The width is streamed with the message so that a failure names the case.
        EXPECT_EQ(Keyboard::shared().shownFrame(), c.end) << c.screen.width;
    }
}

TEST_F(UiTest, RemovingTheFocusedFieldLowersTheKeyboard) {
    auto field = TextField::create({10, 10, 100, 30});
    window->addSubview(field);
    field->becomeFirstResponder();
    auto& names = record({kKeyboardWillHideNotification});
    // Removing the focused field resigns it, which starts the hide and leaves no first responder.
    field->removeFromSuperview();
    EXPECT_EQ(names, std::vector<std::string>{kKeyboardWillHideNotification});
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
}

// --- Text view

namespace {
struct ViewDelegate : TextViewDelegate {
    std::vector<std::string> log;
    bool textViewShouldChangeText(TextView&, TextRange range, const std::string& s) override {
        log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " '" +
                      s + "'");
        // Every change in the test below is at a location under 240, so all of them are accepted.
        return range.location < 240;
    }
    void textViewDidChange(TextView& v) override {
        // This tells apart calls made while marked text is still pending.
        log.push_back(v.markedTextRange() ? "didChange marked" : "didChange");
    }
};
} // namespace

TEST_F(UiTest, TextViewComposesMarkedTextAndAsksTheDelegate) {
    auto tv = TextView::create({0, 0, 200, 33});
    window->addSubview(tv);
    auto delegate = std::make_shared<ViewDelegate>();
    tv->setDelegate(delegate);
    auto& names = record({kTextViewTextDidChangeNotification});
    tv->becomeFirstResponder();
    tv->insertText("我");
    // The first marked text is inserted at {1,0}, and each later mark or commit replaces the
    // previous mark: first {1,1}, then {1,2}.
    tv->setMarkedText("n");
    tv->setMarkedText("ni");
    EXPECT_EQ(tv->text(), "我ni");
    // "我" is one unit, so the mark "ni" starts at 1 with length 2.
    EXPECT_EQ(tv->markedTextRange(), (TextRange{1, 2}));
    tv->insertText("你");
    EXPECT_EQ(tv->text(), "我你");
    EXPECT_FALSE(tv->markedTextRange());
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"change 0,0 '我'", "didChange", "change 1,0 'n'",
                                                       "didChange marked", "change 1,1 'ni'",
                                                       "didChange marked", "change 1,2 '你'", "didChange"}));
    // One notification is posted per didChange, which makes four in total.
    EXPECT_EQ(names.size(), 4u);
    tv->pressReturn();
    // In a text view, return inserts a newline instead of ending editing.
    EXPECT_EQ(tv->text(), "我你\n");
}

TEST_F(UiTest, TextViewContentSizeGrowsWithLines) {
    auto tv = TextView::create({0, 0, 30, 33}); // 20 points for text: two 12-point Chinese characters... one
    // 28 is one line; each extra line adds 12, as the next checks show (40 - 28).
    EXPECT_EQ(tv->contentSize().height, 28) << "one empty line and the insets";
    tv->setText("中文");
    // "中文" wraps to two lines, so the height is 28 + 12 = 40.
    EXPECT_EQ(tv->contentSize().height, 40);
    tv->setText("中\n");
    // "中\n" is one line of text plus the empty line after the newline, which makes two lines.
    EXPECT_EQ(tv->contentSize().height, 40) << "the caret's empty line counts";
}
