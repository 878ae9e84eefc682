/*
 * Provides the comment bar that sits above the keyboard. initWithFrame puts a dimming tapView on
 * aboveView, where any tap calls disappear. composeView then builds the backgrounds, text view,
 * placeholder and send button, sizes the bar and shows it. While the bar is in a superview,
 * keyboard notifications record the keyboard's height and animation duration. beganEditing lifts
 * the bar by that height and endedEditing drops it, both only while
 * autoResizeOnKeyboardVisibilityChanged is set. Typing resizes the bar to its text and enforces a
 * length limit. Return or the send button hides the bar and tells the delegate destorySelf.
 */
#include "circle/YMReplyInputView.h"

#include "circle/CirclePictures.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <cmath>

namespace school {

namespace {

// Widths come from the main screen, not from the bar's own frame.
double replyBarScreenWidth() {
    return ui::Screen::main().size().width;
}

} // namespace

std::shared_ptr<YMReplyInputView>
YMReplyInputView::initWithFrame(const ui::Rect& frame, const std::shared_ptr<ui::View>& aboveView) {
    auto bar = std::make_shared<YMReplyInputView>(Made{}, frame);
    // The dimming view covers the full screen height at the frame's width. It lives on aboveView,
    // not on the bar, and stays hidden until shown.
    bar->tapView = ui::View::create({0, 0, frame.width(), ui::Screen::main().size().height});
    bar->tapView->setBackgroundColor(ui::Color::black());
    bar->tapView->setHidden(true);
    if (aboveView) aboveView->addSubview(bar->tapView);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<YMReplyInputView> weak = bar;
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto b = weak.lock()) b->disappear();
    });
    bar->tapView->addGestureRecognizer(tap);
    // composeView runs last because showCommentView touches tapView, and shared() needs the bar to
    // already be owned by a shared_ptr.
    bar->composeView();
    return bar;
}

YMReplyInputView::YMReplyInputView(Made, const ui::Rect& frame) : ui::View(frame) {}

// Cancels a pending Return send so it cannot run after the bar is gone.
YMReplyInputView::~YMReplyInputView() {
    m_return.cancel();
}

void YMReplyInputView::composeView() {
    const double W = replyBarScreenWidth();
    setBackgroundColor(ui::Color::rgb(217, 220, 224));
    inputBackgroundView = ui::ImageView::create({0, 0, frame().width(), frame().height()});
    inputBackgroundView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(inputBackgroundView);

    textViewBackgroundView =
        std::make_shared<ui::TextField>(ui::Rect{0, 0, frame().width(), frame().height()});
    textViewBackgroundView->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textViewBackgroundView->setUserInteractionEnabled(false);
    addSubview(textViewBackgroundView);

    // The text view starts 0 high; adjustTextInputHeightForText gives it its real height.
    textView = ui::TextView::create({70, kTopGap, W - 135, 0});
    textView->setBackgroundColor(ui::Color::clear());
    textView->setReturnKeyType(ui::ReturnKeyType::Send);
    textView->setFont(graphics::Font::systemFont(15));
    textView->setDelegate(std::static_pointer_cast<YMReplyInputView>(shared()));
    addSubview(textView);

    lblPlaceholder = ui::Label::create({78, kTopGap + 2, 160, 20});
    lblPlaceholder->setFont(graphics::Font::systemFont(15));
    lblPlaceholder->setText("评论...");
    lblPlaceholder->setTextColor(ui::Color::lightGray());
    addSubview(lblPlaceholder);

    sendButton = ui::Button::create(ui::ButtonType::Custom);
    sendButton->setTitle("评论");
    sendButton->setTitleColor(ui::Color::white());
    sendButton->setBackgroundImage(CirclePictures::named(CirclePictures::kReplyButton));
    std::weak_ptr<YMReplyInputView> weak = std::static_pointer_cast<YMReplyInputView>(shared());
    sendButton->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto b = weak.lock()) b->sendButtonPressed();
    });
    addSubview(sendButton);
    sendSubviewToBack(inputBackgroundView.get());

    // Sizes the bar for empty text without animating, then shows it straight away.
    adjustTextInputHeightForText("", false);
    showCommentView();
}

std::string YMReplyInputView::text() const {
    return textView->text();
}

void YMReplyInputView::setText(const std::string& text) {
    textView->setText(text);
    showPlaceholderIfEmpty();
    fitText();
}

void YMReplyInputView::setPlaceholder(const std::string& text) {
    lblPlaceholder->setText(text);
}

void YMReplyInputView::showPlaceholderIfEmpty() {
    lblPlaceholder->setHidden(!textView->text().empty());
}

// The flag is set before becomeFirstResponder and beganEditing, so that the lift actually runs.
void YMReplyInputView::showCommentView() {
    setHidden(false);
    tapView->setHidden(false);
    tapView->setAlpha(0.6);
    autoResizeOnKeyboardVisibilityChanged = true;
    textView->becomeFirstResponder();
    beganEditing();
}

// endedEditing runs while the flag is still set, so the lift is undone. The delegate is told last.
void YMReplyInputView::disappear() {
    endedEditing();
    setHidden(true);
    tapView->setHidden(true);
    tapView->setAlpha(1.0);
    autoResizeOnKeyboardVisibilityChanged = false;
    textView->resignFirstResponder();
    if (auto d = delegate.lock()) d->destorySelf();
}

// Empty text is ignored; otherwise sending closes the bar.
void YMReplyInputView::sendButtonPressed() {
    if (!textView->text().empty()) disappear();
}

void YMReplyInputView::fitText() {
    adjustTextInputHeightForText(textView->text(), true);
}

// h1 is the text's height with no width limit, and h2 its height wrapped to the text view width
// minus 16, capped at 170. Equal heights mean one line and the base height. Otherwise the height
// is h2 + 24, capped at kMaxHeight; for example, h1 = 18 and h2 = 36 gives 60.
void YMReplyInputView::adjustTextInputHeightForText(const std::string& text, bool animated) {
    const graphics::Font font = graphics::Font::systemFont(15);
    const double h1 = std::floor(graphics::TextLayout::boundingSize(text, font, {1e9, 1e9}).height);
    const double h2 = std::floor(std::ceil(
        graphics::TextLayout::boundingSize(text, font, {textView->frame().width() - 16, 170}).height));
    double H = h2 == h1 ? kInputHeightWithShadow : h2 + 24;
    if (H > kMaxHeight) H = kMaxHeight;
    auto self = std::static_pointer_cast<YMReplyInputView>(shared());
    ui::View::animate(animated ? 0.1 : 0.0, [self, H] {
        const ui::Rect f = self->frame();
        // y moves up by the growth so the bottom edge stays put: y 500 and height 50 becoming
        // height 60 gives y 490.
        self->setFrame({0, std::floor(f.y() - (H - f.height())), f.width(), H});
        self->inputBackgroundView->setFrame({0, 0, f.width(), H});
        const ui::Rect t = self->textView->frame();
        self->textView->setFrame({t.x(), kTopGap, t.width(), H - 18});
    });
}

bool YMReplyInputView::textViewShouldChangeText(ui::TextView&, ui::TextRange range,
                                                const std::string& replacement) {
    // Return is never inserted. It cancels any pending send and schedules a new one, so quick
    // repeated Returns send once.
    if (replacement == "\n") {
        std::weak_ptr<YMReplyInputView> weak = std::static_pointer_cast<YMReplyInputView>(shared());
        m_return.cancel();
        m_return = core::RunLoop::current().after(core::seconds(kReturnDelay), [weak] {
            if (auto b = weak.lock()) b->sendButtonPressed();
        });
        return false;
    }
    const std::size_t added = foundation::text::utf16Length(replacement);
    // Lengths are counted in UTF-16. An edit is refused if it starts at or past the limit, or ends
    // beyond it. With a limit L, adding 1 at L-1 is accepted but adding 2 there is refused.
    if (range.location >= kLengthLimit || range.location + added >= kLengthLimit + 1) return false;
    // A deletion is allowed without resizing here; textViewDidChange refits it afterwards.
    if (replacement.empty()) return true;
    // Resizes for the text with the replacement appended at the end.
    adjustTextInputHeightForText(textView->text() + replacement, true);
    return true;
}

void YMReplyInputView::textViewDidEndEditing(ui::TextView&) {
    endedEditing();
    autoResizeOnKeyboardVisibilityChanged = false;
}

void YMReplyInputView::textViewDidChange(ui::TextView&) {
    showPlaceholderIfEmpty();
    fitText();
}

// The text view and its field sit at x 5 and are W-75 wide. The send button ends 10 from the right
// edge (W-65+55).
void YMReplyInputView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double W = replyBarScreenWidth();
    setBackgroundColor(ui::Color::white());
    const ui::Rect t = textView->frame();
    textView->setFrame({5, t.y(), W - 75, t.height()});
    textViewBackgroundView->setFrame({5, t.y(), W - 75, t.height() + 3});
    lblPlaceholder->setFrame({8, kTopGap + 2, 230, 20});
    sendButton->setFrame({W - 65, t.y() - 4, 55, 34});
}

// Keyboard observers exist only while the bar has a superview.
void YMReplyInputView::willMoveToSuperview(ui::View* newSuperview) {
    listenForKeyboardNotifications(newSuperview != nullptr);
}

void YMReplyInputView::listenForKeyboardNotifications(bool listen) {
    // Existing observers are dropped first, so adding the bar again never observes twice.
    m_willShow.cancel();
    m_willHide.cancel();
    m_didShow.cancel();
    if (!listen) return;
    std::weak_ptr<YMReplyInputView> weak = std::static_pointer_cast<YMReplyInputView>(shared());
    m_willShow = observe<YMReplyInputView>(weak, ui::kKeyboardWillShowNotification,
                                           &YMReplyInputView::keyboardWillShow);
    m_willHide = observe<YMReplyInputView>(weak, ui::kKeyboardWillHideNotification,
                                           &YMReplyInputView::keyboardWillHide);
    m_didShow =
        observe<YMReplyInputView>(weak, ui::kKeyboardDidShowNotification, &YMReplyInputView::keyboardDidShow);
}

// Each value is taken only when present with the right type; otherwise the previous value stays.
void YMReplyInputView::updateKeyboardProperties(const foundation::Notification& note) {
    const auto& info = note.userInfo;
    if (info[ui::kKeyboardAnimationDurationUserInfoKey].isNumber())
        keyboardAnimationDuration = info[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    if (info[ui::kKeyboardAnimationCurveUserInfoKey].isNumber())
        keyboardAnimationCurve = info[ui::kKeyboardAnimationCurveUserInfoKey].intValue();
    if (info[ui::kKeyboardFrameEndUserInfoKey].isDictionary())
        keyboardHeight = ui::rectFromValue(info[ui::kKeyboardFrameEndUserInfoKey]).height();
}

void YMReplyInputView::keyboardWillShow(const foundation::Notification& note) {
    autoResizeOnKeyboardVisibilityChanged = true;
    updateKeyboardProperties(note);
}

// Lifts only while the text view has focus.
void YMReplyInputView::keyboardDidShow() {
    if (textView->isFirstResponder()) beganEditing();
}

void YMReplyInputView::beganEditing() {
    if (autoResizeOnKeyboardVisibilityChanged) {
        auto self = std::static_pointer_cast<YMReplyInputView>(shared());
        const double up = keyboardHeight;
        // A transform rather than a frame change is used, so resetting it to identity puts the bar
        // back exactly.
        ui::View::animate(keyboardAnimationDuration,
                          [self, up] { self->setTransform(graphics::Transform::translation(0, -up)); });
        fitText();
    }
}

void YMReplyInputView::endedEditing() {
    if (autoResizeOnKeyboardVisibilityChanged) {
        auto self = std::static_pointer_cast<YMReplyInputView>(shared());
        ui::View::animate(keyboardAnimationDuration,
                          [self] { self->setTransform(graphics::Transform::identity()); });
        fitText();
    }
    // The placeholder is refreshed whether or not the bar moved.
    showPlaceholderIfEmpty();
}

} // namespace school
