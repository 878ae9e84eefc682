/*
 * Builds the chat input bar inside a controller's view and keeps it in step with the keyboard.
 * textViewShowView lays out a white bar at the bottom of the screen. The bar holds a grey-rimmed
 * text view, a send button, a voice toggle, a plus button and a hidden hold-to-talk button.
 * Keyboard, text-change and size notifications move the bar or grow it with its text. Button
 * presses go to the delegate, and the text is capped at kMaxTextLength UTF-16 units. Holding the
 * talk button starts a one-second timer and a recording, which ends on release or once the count
 * reaches kLastSecond.
 */
#include "chat/KeyBordVIew.h"

#include "common/environment/AppEnvironment.h"
#include "common/widgets/TextHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace school {

namespace {

// Taken off the screen height whenever the status bar is visible.
constexpr double kStatusBarHeight = 20;
const ui::Color kFrameGrey = ui::Color::rgb(220, 220, 220);

double screenWidth() {
    return ui::Screen::main().size().width;
}

// The screen less the status bar.
ui::Size applicationFrameSize() {
    const ui::Size screen = ui::Screen::main().size();
    const double statusBar = ui::Application::shared().isStatusBarHidden() ? 0 : kStatusBarHeight;
    return {screen.width, screen.height - statusBar};
}

// Passed to the bar's animations so the bar moves in step with the keyboard.
double animationDuration(const foundation::Notification& note) {
    return note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
}

// The keyboard's final frame; only its height is used, to place the bar above the keyboard.
ui::Rect keyboardEndFrame(const foundation::Notification& note) {
    return ui::rectFromValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
}

} // namespace

std::shared_ptr<KeyBordVIew> KeyBordVIew::customKeyboard() {
    // One bar for the program's life, kept by its environment.
    return AppEnvironment::current().instance<KeyBordVIew>();
}

// The timer is invalidated so it cannot fire after the bar is gone. The observer is removed only
// while a run loop is current on this thread.
KeyBordVIew::~KeyBordVIew() {
    if (timer) timer->invalidate();
    if (core::RunLoop::currentOrNull()) foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// An empty image name leaves that state without an image. The action fires on touch up inside or
// outside, so releasing the hold-to-talk button off its bounds still ends the recording. The
// button holds the bar only weakly.
std::shared_ptr<ui::Button> KeyBordVIew::buttonWith(const std::string& image, const std::string& highlighted,
                                                    void (KeyBordVIew::*action)()) {
    auto button = ui::Button::create(ui::ButtonType::Custom);
    if (!image.empty()) button->setImage(graphics::Image::named(image), ui::ControlState::Normal);
    if (!highlighted.empty())
        button->setImage(graphics::Image::named(highlighted), ui::ControlState::Highlighted);
    std::weak_ptr<KeyBordVIew> weak = weak_from_this();
    button->addTarget(weak, ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside,
                      [weak, action] {
                          if (auto self = weak.lock()) ((*self).*action)();
                      });
    return button;
}

// The controller and delegate are stored before the null check, so a null controller still clears
// them and resets isTop. Each call builds a fresh set of subviews and replaces the member
// pointers, then re-registers the observers.
void KeyBordVIew::textViewShowView(const std::shared_ptr<ui::ViewController>& controller,
                                   const std::shared_ptr<KeyBordVIewDelegate>& delegate) {
    m_viewController = controller;
    m_delegate = delegate;
    isTop = false;
    if (!controller) return;
    auto view = controller->view();
    const double w = screenWidth();
    const double h = ui::Screen::main().size().height;
    const ui::Size app = applicationFrameSize();
    std::weak_ptr<KeyBordVIew> weak = weak_from_this();

    // The bar starts at the very bottom of the screen, kBarHeight tall and as wide as the
    // application frame.
    mBackView = ui::View::create({0, h - kBarHeight, app.width, kBarHeight});
    mBackView->setBackgroundColor(ui::Color::white());
    core::Log::line(foundation::format("%p", mBackView.get()));
    view->addSubview(mBackView);

    auto rule = ui::Label::create({0, 0, app.width, 0.5});
    rule->setBackgroundColor(kFrameGrey);
    mBackView->addSubview(rule);

    // The grey box is 1.2 wider than the text view set 0.5 inside it, so its grey shows as a thin
    // rim. For example, with w = 320 the box is 175.5 wide and the text view 174.3.
    mSecondaryBackView = ui::View::create({53, 8, w - 144.5, 34});
    mSecondaryBackView->setBackgroundColor(kFrameGrey);
    mSecondaryBackView->setCornerRadius(5);
    mSecondaryBackView->setClipsToBounds(true);
    mBackView->addSubview(mSecondaryBackView);

    mTextView = ui::TextView::create({0.5, 0.5, w - 145.7, 33});
    mTextView->setBackgroundColor(ui::Color::white());
    mTextView->setFont(graphics::Font::systemFont(12));
    mTextView->setCornerRadius(5);
    mTextView->setClipsToBounds(true);
    mTextView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    mTextView->setDelegate(weak);
    mSecondaryBackView->addSubview(mTextView);

    auto small = ui::ImageView::create({w - 70, 16, 18, 18});
    small->setImage(graphics::Image::named("icon_0040_Shape-36.png"));
    mBackView->addSubview(small);

    // Sends the typed text through forTalk.
    mTalkBtn = ui::Button::create(ui::ButtonType::System, {w - 50, 0, 50, 50});
    mTalkBtn->setTitle(std::string("发送"));
    mTalkBtn->setTitleColor(ui::Color::rgb(100, 100, 100));
    mTalkBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->forTalk();
    });
    mBackView->addSubview(mTalkBtn);

    voiceBtn =
        buttonWith("ToolViewInputVoice@2x.png", "ToolViewInputVoiceHL@2x.png", &KeyBordVIew::voiceBtnPress);
    voiceBtn->setBounds({0, 0, 33, 33});
    voiceBtn->setCenter({26.5, kBarHeight / 2});
    mBackView->addSubview(voiceBtn);

    // Tag 0 on this button is what the delegate's chatToolShow receives.
    addBtn = buttonWith("MyAppAddAppHL@2x.png", "MyAppAddAppHL@2x.png", &KeyBordVIew::addBtnPress);
    addBtn->setBounds({0, 0, 33, 33});
    addBtn->setCenter({w - 65, kBarHeight / 2});
    addBtn->setTag(0);
    mBackView->addSubview(addBtn);

    // The hold-to-talk button takes the text view's frame, so it covers it exactly once the voice
    // toggle shows it. Touch down starts a recording, and touch up (through buttonWith) ends it.
    speakBtn = buttonWith("", "", &KeyBordVIew::speakBtnPress);
    speakBtn->setFrame(mTextView->frame());
    speakBtn->setTitle(std::string("按住说话"));
    speakBtn->setTitleColor(ui::Color::gray(), ui::ControlState::Normal);
    speakBtn->setTitleColor(ui::Color::red(), ui::ControlState::Highlighted);
    speakBtn->setBackgroundColor(ui::Color::white());
    speakBtn->setBorderColor(ui::Color::lightGray());
    speakBtn->setBorderWidth(0);
    speakBtn->setCornerRadius(5);
    speakBtn->setTag(kSpeakButtonTag);
    speakBtn->addTarget(weak, ui::ControlEvent::TouchDown, [weak] {
        if (auto self = weak.lock()) self->touchDown();
    });
    speakBtn->setHidden(true);
    mSecondaryBackView->addSubview(speakBtn);

    observeNotifications();
}

void KeyBordVIew::observeNotifications() {
    // Each build registers anew in place of the last, so every notification reaches the
    // bar once however often the window comes on screen.
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    std::weak_ptr<KeyBordVIew> weak = weak_from_this();
    // Each handler is reached through a weak pointer, so a notification after the bar is released
    // does nothing.
    auto observe = [&](const char* name, void (KeyBordVIew::*handler)(const foundation::Notification&)) {
        center.addObserver(shared_from_this(), name, [weak, handler](const foundation::Notification& note) {
            if (auto self = weak.lock()) ((*self).*handler)(note);
        });
    };
    observe(ui::kKeyboardWillShowNotification, &KeyBordVIew::keyboardWillShow);
    observe(ui::kKeyboardWillHideNotification, &KeyBordVIew::keyboardWillHide);
    observe(ui::kTextViewTextDidChangeNotification, &KeyBordVIew::textDidChanged);
    // A keyboard frame change is routed to keyboardDidShow, which reports the new height to the
    // delegate.
    observe(ui::kKeyboardDidChangeFrameNotification, &KeyBordVIew::keyboardDidShow);
    observe(kChangeSizeNotification, &KeyBordVIew::changeSize);
}

// Resets the bar to its one-line height at y. This undoes any growth from textDidChanged. The box
// goes back to x 50, not the 53 used at build time.
void KeyBordVIew::restingLayout(double y) {
    if (!mBackView) return;
    const double w = screenWidth();
    mBackView->setFrame({0, y, applicationFrameSize().width, kBarHeight});
    mSecondaryBackView->setFrame({50, 8, w - 144.5, 34});
    mTextView->setFrame({0.5, 0.5, w - 145.7, 33});
}

// --- Keyboard

void KeyBordVIew::keyboardWillShow(const foundation::Notification& note) {
    // isTop marks the keyboard as up, and forTalk sends only then. The rect is kept for
    // changeSize.
    isTop = true;
    KeyBoardRect = keyboardEndFrame(note);
    if (!mBackView) return;
    const ui::Size app = applicationFrameSize();
    const double keyboardHeight = KeyBoardRect.height();
    std::weak_ptr<KeyBordVIew> weak = weak_from_this();
    ui::View::animate(
        animationDuration(note),
        [weak, app, keyboardHeight] {
            auto self = weak.lock();
            if (!self || !self->mBackView) return;
            // The bar sits 30 above the keyboard's top in application-frame terms. For example,
            // with an app height of 460 and a keyboard 216 tall, y = 214. Bringing it to the front
            // keeps the table and tool panel from covering it. The completion then posts
            // kScrollCurrentNotification so the listener can scroll once the bar has moved.
            self->mBackView->setFrame({0, app.height - keyboardHeight - 30, app.width, kBarHeight});
            if (auto controller = self->mViewController())
                controller->view()->bringSubviewToFront(self->mBackView.get());
        },
        [](bool) { foundation::NotificationCenter::defaultCenter().post(kScrollCurrentNotification); });
}

void KeyBordVIew::keyboardDidShow(const foundation::Notification& note) {
    // Only a delegate that also implements KeyBordVIewFrameDelegate hears of the change; others
    // are skipped.
    if (auto frameDelegate = std::dynamic_pointer_cast<KeyBordVIewFrameDelegate>(mDelegate()))
        frameDelegate->frameChanged(keyboardEndFrame(note).height());
}

void KeyBordVIew::keyboardWillHide(const foundation::Notification& note) {
    // Hiding the keyboard discards any unsent text and animates the bar back to 30 above the
    // frame's bottom.
    isTop = false;
    if (!mBackView) return;
    mTextView->setText("");
    const double y = applicationFrameSize().height - 30;
    std::weak_ptr<KeyBordVIew> weak = weak_from_this();
    ui::View::animate(animationDuration(note), [weak, y] {
        if (auto self = weak.lock()) self->restingLayout(y);
    });
}

void KeyBordVIew::changeSize(const foundation::Notification&) {
    restingLayout(applicationFrameSize().height - KeyBoardRect.height() - 30);
}

// --- Typing

bool KeyBordVIew::textViewShouldBeginEditing(ui::TextView& textView) {
    // Starting to edit clears the text, closes the tool panel and resets the bar before editing is
    // allowed.
    textView.setText("");
    if (auto d = mDelegate()) d->chatToolHide();
    restingLayout(applicationFrameSize().height - 30);
    return true;
}

void KeyBordVIew::textViewDidEndEditing(ui::TextView& textView) {
    textView.resignFirstResponder();
}

bool KeyBordVIew::textViewShouldChangeText(ui::TextView&, ui::TextRange range, const std::string&) {
    // A change is refused only when it starts at or past the limit, which blocks typing at the end
    // of full text. A paste starting earlier can still overshoot, and textViewDidChange trims
    // that.
    return range.location < kMaxTextLength;
}

void KeyBordVIew::textViewDidChange(ui::TextView& textView) {
    // Text an input method is still composing is left alone until it is committed.
    if (textView.hasMarkedText()) return;
    const std::string& text = textView.text();
    // Length is counted in UTF-16 units, and cutToUnits trims the text to that many.
    if (foundation::text::utf16Length(text) <= kMaxTextLength) return;
    textView.setText(cutToUnits(text, kMaxTextLength));
}

void KeyBordVIew::textDidChanged(const foundation::Notification&) {
    if (!mTextView || !mBackView) return;
    const double h = mTextView->contentSize().height;
    // Beyond kMaxContentHeight the bar stops growing and the text view scrolls instead.
    if (h > kMaxContentHeight) return;
    // With the box's top inset of 8 this is the content height plus 19. For example, a content
    // height of 33 gives a bar of 52 and a box of 36.
    const double n = h + 2 * mSecondaryBackView->frame().y() - 3 + 4 + 2;
    const ui::Rect bar = mBackView->frame();
    // The bar keeps its bottom edge.
    mBackView->setFrame({bar.x(), bar.y() - (n - bar.height()), bar.width(), n});
    mSecondaryBackView->setFrame({50, 8, screenWidth() - 144.5, n - 16});
    // The text view scrolled to its end while it was still its old height (a return key
    // scrolls the first line away): at its new height the text shows from its end again.
    mTextView->scrollToEnd();
    core::Log::line("文字改变");
}

void KeyBordVIew::forTalk() {
    // Sends only while the keyboard is up and the text is non-empty; the delegate reads the text
    // from the view.
    if (!isTop || !mTextView) return;
    if (!mTextView->text().empty()) {
        if (auto d = mDelegate()) d->talkBtnClick(*mTextView);
    } else {
        core::Log::line("内容为空");
    }
}

// --- Buttons

void KeyBordVIew::voiceBtnPress() {
    // Dismisses the keyboard and the tool panel, then swaps the speak button and the text view.
    // The icon always shows the mode the next press switches to.
    if (mTextView) mTextView->resignFirstResponder();
    if (auto d = mDelegate()) d->chatToolHide();
    if (!speakBtn) return;
    if (speakBtn->isHidden()) {
        speakBtn->setHidden(false);
        mTextView->setHidden(true);
        voiceBtn->setImage(graphics::Image::named("ToolViewKeyboard@2x.png"), ui::ControlState::Normal);
        voiceBtn->setImage(graphics::Image::named("ToolViewKeyboardHL@2x.png"),
                           ui::ControlState::Highlighted);
    } else {
        speakBtn->setHidden(true);
        mTextView->setHidden(false);
        voiceBtn->setImage(graphics::Image::named("ToolViewInputVoice@2x.png"), ui::ControlState::Normal);
        voiceBtn->setImage(graphics::Image::named("ToolViewInputVoiceHL@2x.png"),
                           ui::ControlState::Highlighted);
    }
}

void KeyBordVIew::addBtnPress() {
    // The keyboard is dismissed before the tool panel opens.
    if (mTextView) mTextView->resignFirstResponder();
    if (auto d = mDelegate(); d && addBtn) d->chatToolShow(*addBtn);
}

// --- Hold to talk

std::shared_ptr<KeyBordVIewRecordDelegate> KeyBordVIew::recordDelegate() const {
    // Recording calls reach only a delegate that also implements KeyBordVIewRecordDelegate. With
    // any other delegate, a hold still posts and ticks but records nothing.
    return std::dynamic_pointer_cast<KeyBordVIewRecordDelegate>(mDelegate());
}

void KeyBordVIew::stopTick() {
    // The timer is dropped as well as invalidated, so the next touchDown schedules a new one.
    if (timer) timer->invalidate();
    timer.reset();
}

void KeyBordVIew::touchDown() {
    foundation::NotificationCenter::defaultCenter().post(kSpeekBtnpressNotification);
    // A timer that is already running is reused. Resetting the count to 1 makes the first tick
    // read 2.
    if (!timer) {
        timer = core::Timer::scheduled(core::seconds(1.0), true, weak_from_this(),
                                       [this](core::Timer&) { addSec(); });
    }
    m_seconds = 1;
    startAfterDelay();
}

void KeyBordVIew::startAfterDelay() {
    if (auto recorder = recordDelegate()) {
        // m_recording marks a recording actually begun, so release finishes only that.
        m_recording = true;
        recorder->beginRecord();
    }
}

void KeyBordVIew::addSec() {
    ++m_seconds;
    core::Log::line(foundation::format("kbod%d", m_seconds));
    // The count starts at 1 and gains 1 per tick, so the auto-stop comes about kLastSecond − 1
    // seconds after touch down. m_recording is cleared after the stop, so a later release does not
    // finish twice.
    if (m_seconds < kLastSecond || !m_recording) return;
    if (auto recorder = recordDelegate()) {
        stopTick();
        // Drops any delayed calls still aimed at the bar.
        core::cancelPreviousPerformRequests(this);
        recorder->finishRecord();
        m_seconds = 1;
        m_recording = false;
    }
}

void KeyBordVIew::speakBtnPress() {
    auto recorder = recordDelegate();
    stopTick();
    core::cancelPreviousPerformRequests(this);
    if (recorder && m_recording) recorder->finishRecord();
    m_seconds = 1;
    m_recording = false;
}

void KeyBordVIew::cleanTimer() {
    // Stops the count without finishing a recording and restores the speak button's grey title.
    stopTick();
    m_seconds = 1;
    core::cancelPreviousPerformRequests(this);
    if (speakBtn) speakBtn->setTitleColor(ui::Color::gray(), ui::ControlState::Normal);
}

} // namespace school
