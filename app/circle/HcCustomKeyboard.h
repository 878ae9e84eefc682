#pragma once

#include "common/session/Observe.h"
#include "platform/ui/TextView.h"

#include <memory>

namespace ui {
class Button;
class View;
class ViewController;
} // namespace ui

namespace school {

// What the comment input bar hands its screen.
class HcCustomKeyboardDelegate {
public:
    virtual ~HcCustomKeyboardDelegate() = default;
    // The "评论" button with the keyboard up: the delegate reads (and checks) the text.
    virtual void talkBtnClick(ui::TextView& textView) = 0;
};

// The circle's comment input bar: a one-line bar at the bottom of a screen with a rounded text
// box and the "评论" button; it rises above the keyboard, dims the rest of the screen while the
// keyboard is up, grows upward with the text (up to a content height of 140) and keeps the text
// within 240 UTF-16 units. Each screen that takes comments owns a bar of its own, so that a
// screen further down the stack still sends for itself when the user comes back to it; a bar
// follows the keyboard only while its own text box raised it. It holds its screen and
// delegate weakly, so a closed screen is not kept. Main thread only.
class HcCustomKeyboard : public ui::TextViewDelegate, public std::enable_shared_from_this<HcCustomKeyboard> {
public:
    static constexpr double kBarHeight = 50;
    static constexpr double kStatusBar = 20;
    static constexpr double kGrowthLimit = 140.0;
    static constexpr std::size_t kLengthLimit = 240;
    static constexpr const char* kHideLog = "屏幕消失";
    static constexpr const char* kChangedLog = "文字改变";

    static std::shared_ptr<HcCustomKeyboard> create() { return std::make_shared<HcCustomKeyboard>(); }

    // Builds a bar at the bottom of the screen's view, for the delegate.
    void textViewShowView(const std::shared_ptr<ui::ViewController>& screen,
                          std::weak_ptr<HcCustomKeyboardDelegate> delegate);

    std::weak_ptr<HcCustomKeyboardDelegate> mDelegate;
    std::shared_ptr<ui::View> mBackView;
    std::shared_ptr<ui::TextView> mTextView;
    std::shared_ptr<ui::View> mHiddeView;
    std::weak_ptr<ui::ViewController> mViewController;
    std::shared_ptr<ui::View> mSecondaryBackView;
    std::shared_ptr<ui::Button> mTalkBtn;
    bool isTop = false;

    void forTalk();
    void hideView();

    bool textViewShouldChangeText(ui::TextView& textView, ui::TextRange range,
                                  const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;

private:
    void keyboardWillShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note);
    void moveDown(const foundation::Notification& note);
    void textDidChanged();

    Subscription m_willShow;
    Subscription m_willHide;
    Subscription m_textChanged;
};

} // namespace school
