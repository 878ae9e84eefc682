/*
 * Builds and drives the comment input bar. textViewShowView must run first: it puts the bar's
 * views on the screen's view and subscribes to keyboard show and hide, and to its own text box's
 * changes. The keyboard handlers raise the bar above the keyboard under a dimming shade whose tap
 * area drops the keyboard, then animate it back down. isTop records whether the bar is raised. The
 * button either raises the keyboard or, when the bar is raised, hands the text to the delegate and
 * clears it. Text is kept to kLengthLimit UTF-16 units both before and after an edit.
 */
#include "circle/HcCustomKeyboard.h"

#include "circle/CirclePictures.h"
#include "common/widgets/TextHelpers.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextNotifications.h"
#include "platform/ui/ViewController.h"

namespace school {

namespace {

ui::Size hcScreenSize() {
    return ui::Screen::main().size();
}
// The application frame: the screen less the status bar.
double hcAppHeight() {
    // A 568-point screen gives 548.
    return hcScreenSize().height - HcCustomKeyboard::kStatusBar;
}

} // namespace

void HcCustomKeyboard::textViewShowView(const std::shared_ptr<ui::ViewController>& screen,
                                        std::weak_ptr<HcCustomKeyboardDelegate> delegate) {
    mViewController = screen;
    mDelegate = std::move(delegate);
    // A rebuilt bar starts lowered and without a shade.
    isTop = false;
    mHiddeView.reset();
    if (!screen) return;
    const double SW = hcScreenSize().width, SH = hcScreenSize().height, AW = SW;

    // The bar starts at SH - 50, which is 518 on a 568-point screen. This is the same place
    // moveDown returns it to, AH - 30.
    mBackView = ui::View::create({0, SH - kBarHeight, AW, kBarHeight});
    mBackView->setBackgroundColor(ui::Color::rgb(250, 250, 250));
    screen->view()->addSubview(mBackView);
    core::Log::line(foundation::format("%p", static_cast<const void*>(mBackView.get())));

    auto hairline = ui::Label::create({0, 0, AW, 0.5});
    hairline->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    mBackView->addSubview(hairline);

    mSecondaryBackView = ui::View::create({10, 8, SW - 80, 34});
    mSecondaryBackView->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    mSecondaryBackView->setCornerRadius(5);
    mBackView->addSubview(mSecondaryBackView);

    // The text box sits half a point inside the grey box and is one point smaller, so a grey rim
    // shows around it.
    mTextView = ui::TextView::create({0.5, 0.5, SW - 81, 33});
    mTextView->setBackgroundColor(ui::Color::white());
    // The bar is the text box's delegate, so the length limits apply to every edit.
    mTextView->setDelegate(weak_from_this());
    mTextView->setFont(graphics::Font::systemFont(12));
    mTextView->setText("");
    mTextView->setCornerRadius(5);
    mTextView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    mSecondaryBackView->addSubview(mTextView);

    auto icon = ui::ImageView::create({250, 16, 18, 18});
    icon->setImage(CirclePictures::named("icon_0040_Shape-36.png"));
    mBackView->addSubview(icon);

    mTalkBtn = ui::Button::create(ui::ButtonType::System, {SW - 65, 10, 60, 28});
    mTalkBtn->setCornerRadius(5);
    mTalkBtn->setTitle("评论");
    mTalkBtn->setTintColor(ui::Color::white());
    mTalkBtn->setTitleColor(ui::Color::white());
    mTalkBtn->setBackgroundColor(ui::Color::rgb(20, 150, 241));
    // A weak capture keeps the button from holding the bar alive.
    std::weak_ptr<HcCustomKeyboard> weak = weak_from_this();
    mTalkBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto bar = weak.lock()) bar->forTalk();
    });
    mBackView->addSubview(mTalkBtn);

    // One set of observers per bar object, for the bar it built last.
    m_willShow = observe<HcCustomKeyboard>(weak, ui::kKeyboardWillShowNotification,
                                           &HcCustomKeyboard::keyboardWillShow);
    m_willHide = observe<HcCustomKeyboard>(weak, ui::kKeyboardWillHideNotification,
                                           &HcCustomKeyboard::keyboardWillHide);
    // Its own text box only: another bar's text would resize this one away from its place.
    m_textChanged = observe<HcCustomKeyboard>(weak, ui::kTextViewTextDidChangeNotification,
                                              &HcCustomKeyboard::textDidChanged, mTextView.get());
}

void HcCustomKeyboard::forTalk() {
    if (!mTextView) return;
    // When the bar is raised, the tap sends the comment; otherwise the first tap only raises the
    // keyboard.
    if (isTop) {
        if (auto delegate = mDelegate.lock()) delegate->talkBtnClick(*mTextView);
        // The delegate reads the text before it is cleared; clearing first would hand it an empty
        // text.
        mTextView->resignFirstResponder();
        mTextView->setText("");
    } else {
        mTextView->becomeFirstResponder();
    }
}

void HcCustomKeyboard::hideView() {
    core::Log::line(kHideLog);
    if (mTextView) mTextView->resignFirstResponder();
}

void HcCustomKeyboard::keyboardWillShow(const foundation::Notification& note) {
    // The keyboard of another text input (a bar of a screen further down the stack, a field
    // pushed over this one) leaves this bar where it rests.
    if (!mTextView || !mTextView->isFirstResponder()) {
        // A keyboard raised by another input lowers this bar if it was up.
        if (isTop) moveDown(note);
        return;
    }
    isTop = true;
    auto screen = mViewController.lock();
    if (!screen || !mBackView) return;
    // Only the keyboard's height is used, taken from its end frame.
    const ui::Rect end = ui::rectFromValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    const double KH = end.height();
    core::Log::line(foundation::format("%f-%f", end.y(), KH));
    const double AW = hcScreenSize().width, AH = hcAppHeight();
    // A shade is made once per raise, so repeated will-show notes while the bar is up reuse it.
    if (!mHiddeView) {
        mHiddeView = ui::View::create({0, 0, AW, AH});
        mHiddeView->setBackgroundColor(ui::Color::black());
        mHiddeView->setAlpha(0);
        screen->view()->addSubview(mHiddeView);
        // The tap area covers the whole application frame; a tap drops the keyboard, and the
        // will-hide note then lowers the bar.
        auto tapArea = ui::Button::create(ui::ButtonType::System, {0, 0, AW, AH});
        std::weak_ptr<HcCustomKeyboard> weak = weak_from_this();
        tapArea->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto bar = weak.lock()) bar->hideView();
        });
        mHiddeView->addSubview(tapArea);
    }
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    // Strong copies let the animation act on these views; the screen's view is held weakly.
    auto shade = mHiddeView;
    auto back = mBackView;
    std::weak_ptr<ui::View> screenView = screen->view();
    ui::View::animate(duration, [shade, back, screenView, AW, AH, KH] {
        shade->setAlpha(0.4);
        // Worked example: AH 548 and KH 216 give y 302, so the 50-point bar ends at 352 = 568 -
        // 216, the keyboard's top.
        back->setFrame({0, AH - KH - 30, AW, kBarHeight});
        // The shade was added after the bar, so the bar is brought above it.
        if (auto v = screenView.lock()) v->bringSubviewToFront(back.get());
    });
}

void HcCustomKeyboard::keyboardWillHide(const foundation::Notification& note) {
    if (isTop) moveDown(note);
}

void HcCustomKeyboard::moveDown(const foundation::Notification& note) {
    // isTop is cleared before anything else, so a missing bar still leaves the state lowered.
    isTop = false;
    if (!mBackView) return;
    const double SW = hcScreenSize().width, AW = SW, AH = hcAppHeight();
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    auto shade = mHiddeView;
    auto back = mBackView;
    auto frame = mSecondaryBackView;
    std::weak_ptr<HcCustomKeyboard> weak = weak_from_this();
    ui::View::animate(
        duration,
        [shade, back, frame, AW, AH, SW] {
            // The bar is reset to its resting place and its one-line height, which undoes any
            // growth.
            back->setFrame({0, AH - 30, AW, kBarHeight});
            // The shade fades to 0.05, and the completion then removes it.
            if (shade) shade->setAlpha(0.05);
            // The grey box goes back to its one-line size.
            frame->setFrame({10, 8, SW - 80, 34});
        },
        [weak, shade](bool) {
            if (!shade) return;
            shade->setAlpha(0);
            shade->removeFromSuperview();
            // A new shade made while this one faded stays.
            if (auto bar = weak.lock(); bar && bar->mHiddeView == shade) bar->mHiddeView.reset();
        });
}

void HcCustomKeyboard::textDidChanged() {
    if (!mTextView || !mBackView) return;
    const double C = mTextView->contentSize().height;
    // Past a content height of 140 the bar stops growing and keeps its last size.
    if (C > kGrowthLimit) return;
    const double m = mSecondaryBackView->frame().y();
    // With the grey box at y 8, H = C + 19: a content height of 33 gives 52.
    const double H = C + 2 * m - 3 + 4 + 2;
    const ui::Rect old = mBackView->frame();
    // The bar grows upward: its top rises by the height gained, 2 points for 50 to 52.
    mBackView->setFrame({old.x(), old.y() - (H - old.height()), old.width(), H});
    // The grey box takes H - 16, 36 for H 52; the text box follows it through its autoresizing
    // mask.
    mSecondaryBackView->setFrame({10, 8, hcScreenSize().width - 80, H - 16});
    core::Log::line(kChangedLog);
}

bool HcCustomKeyboard::textViewShouldChangeText(ui::TextView&, ui::TextRange range, const std::string&) {
    // An edit that starts at unit 240 or later is refused. An edit that starts earlier may still
    // run past the limit; textViewDidChange trims that.
    return range.location < kLengthLimit;
}

void HcCustomKeyboard::textViewDidChange(ui::TextView& textView) {
    // Trimming waits while an input method is composing (marked text), so the composition is not
    // broken.
    if (textView.hasMarkedText()) return;
    if (foundation::text::utf16Length(textView.text()) <= kLengthLimit) return;
    // The text is cut back to 240 UTF-16 units.
    textView.setText(cutToUnits(textView.text(), kLengthLimit));
}

} // namespace school
