#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

namespace core {
class Timer;
} // namespace core
namespace foundation {
struct Notification;
}
namespace ui {
class Button;
class View;
class ViewController;
} // namespace ui

namespace school {

// The window's side of the input bar.
class KeyBordVIewDelegate {
public:
    virtual ~KeyBordVIewDelegate() = default;
    // Send the typed text; the window sends it and then empties the text view.
    virtual void talkBtnClick(ui::TextView& textView) = 0;
    // Open the tool panel; the add button's tag (0) says which buttons it shows.
    virtual void chatToolShow(ui::Button& addBtn) = 0;
    virtual void chatToolHide() = 0;
};

// What the bar sends only to a delegate that also answers it (the bar asks first).
class KeyBordVIewRecordDelegate {
public:
    virtual ~KeyBordVIewRecordDelegate() = default;
    virtual void beginRecord() = 0;
    virtual void finishRecord() = 0;
};
class KeyBordVIewFrameDelegate {
public:
    virtual ~KeyBordVIewFrameDelegate() = default;
    // The keyboard's frame changed; its height.
    virtual void frameChanged(double keyboardHeight) = 0;
};

// The input bar at the bottom of a conversation: a text view in a grey rounded frame, the
// send button ("发送"), the toggle between typing and hold-to-talk ("按住说话") and the add
// button. It follows the keyboard, grows with its text until the text's content is 140
// high, keeps the text to 240 UTF-16 units (never splitting a character nor cutting text
// an input method is still composing), and ends a hold on its 60th second.
//
// One bar serves the process (customKeyboard()); each build makes new views into the
// window's view and the fields then refer to the newest. It posts "SpeekBtnpress" at the
// touch-down of the hold-to-talk button and "ScrollCurrent" once the keyboard is up, and
// observes "changeSize", posted by the window after it has sent a text. Main thread only.
class KeyBordVIew : public ui::TextViewDelegate, public std::enable_shared_from_this<KeyBordVIew> {
public:
    static constexpr const char* kSpeekBtnpressNotification = "SpeekBtnpress";
    static constexpr const char* kScrollCurrentNotification = "ScrollCurrent";
    static constexpr const char* kChangeSizeNotification = "changeSize";
    static constexpr std::size_t kMaxTextLength = 240; // UTF-16 units
    static constexpr double kMaxContentHeight = 140;
    static constexpr double kBarHeight = 50;
    static constexpr int kSpeakButtonTag = 258;
    // The tick that reaches this count ends the hold: 60 ticks of 1.0 s.
    static constexpr int kLastSecond = 61;

    // The one bar of the program, made on first use. (Tests make their own.)
    static std::shared_ptr<KeyBordVIew> customKeyboard();

    KeyBordVIew() = default;
    ~KeyBordVIew() override;
    KeyBordVIew(const KeyBordVIew&) = delete;
    KeyBordVIew& operator=(const KeyBordVIew&) = delete;

    // Builds the bar into the controller's view, keeps the controller and the delegate
    // (both weakly) and clears isTop. The window calls it each time it comes on screen.
    void textViewShowView(const std::shared_ptr<ui::ViewController>& controller,
                          const std::shared_ptr<KeyBordVIewDelegate>& delegate);
    // A custom button whose touch-up inside and outside both send the action to the bar;
    // an empty picture name sets no picture.
    std::shared_ptr<ui::Button> buttonWith(const std::string& image, const std::string& highlighted,
                                           void (KeyBordVIew::*action)());
    // Ends a hold that the window's slide gesture took over: the tick stops, the counter
    // goes back to 1 and the hold-to-talk title turns grey.
    void cleanTimer();

    // Fields the window reads and changes.
    std::shared_ptr<core::Timer> timer;
    bool isTop = false;
    std::shared_ptr<ui::View> mBackView;
    std::shared_ptr<ui::TextView> mTextView;
    std::shared_ptr<ui::View> mSecondaryBackView;
    std::shared_ptr<ui::Button> mTalkBtn;
    std::shared_ptr<ui::Button> voiceBtn;
    std::shared_ptr<ui::Button> addBtn;
    std::shared_ptr<ui::Button> speakBtn;
    graphics::Rect KeyBoardRect;

    std::shared_ptr<KeyBordVIewDelegate> mDelegate() const { return m_delegate.lock(); }
    std::shared_ptr<ui::ViewController> mViewController() const { return m_viewController.lock(); }
    // The seconds of the current hold (1 when none runs) and whether beginRecord was sent
    // for a hold that has not ended yet.
    int seconds() const { return m_seconds; }
    bool isRecording() const { return m_recording; }

    // Actions of the bar's buttons and notifications.
    void forTalk();
    void voiceBtnPress();
    void addBtnPress();
    void touchDown();
    void startAfterDelay();
    void addSec();
    void speakBtnPress();
    void keyboardWillShow(const foundation::Notification& note);
    void keyboardDidShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note);
    void textDidChanged(const foundation::Notification& note);
    void changeSize(const foundation::Notification& note);

    // ui::TextViewDelegate
    bool textViewShouldBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    bool textViewShouldChangeText(ui::TextView& textView, ui::TextRange range,
                                  const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;

private:
    void observeNotifications();
    // The bar one line high at y, the text frame and the text view in their resting frames.
    void restingLayout(double y);
    void stopTick();
    std::shared_ptr<KeyBordVIewRecordDelegate> recordDelegate() const;

    std::weak_ptr<KeyBordVIewDelegate> m_delegate;
    std::weak_ptr<ui::ViewController> m_viewController;
    int m_seconds = 1;
    bool m_recording = false;
};

} // namespace school
