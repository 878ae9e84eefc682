#pragma once

#include "common/session/Observe.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace ui

namespace school {

// Told when a reply bar has closed.
class InputDelegate {
public:
    virtual ~InputDelegate() = default;
    virtual void destorySelf() = 0;
};

// A one-line reply bar: rides up on the keyboard while the user types, grows with the text up to
// 78 points, dims the page behind it with a cover that closes it when tapped, and closes itself
// on send or return with a non-empty text (the owner reads the text; the bar keeps it). Text is
// limited by the position of the change: nothing at or past 240 UTF-16 units. Made with
// initWithFrame, which opens it; the creator adds it to a view. Main thread only.
class YMReplyInputView : public ui::View, public ui::TextViewDelegate {
    struct Made {
        explicit Made() = default;
    };

public:
    static constexpr double kTopGap = 8;
    static constexpr int kInputHeightWithShadow = 44;
    static constexpr double kMaxHeight = 78;
    static constexpr std::size_t kLengthLimit = 240;
    static constexpr double kReturnDelay = 0.1;

    static std::shared_ptr<YMReplyInputView> initWithFrame(const ui::Rect& frame,
                                                           const std::shared_ptr<ui::View>& aboveView);
    YMReplyInputView(Made, const ui::Rect& frame);
    ~YMReplyInputView() override;

    double keyboardAnimationDuration = 0.4;
    int keyboardAnimationCurve = 0;
    double keyboardHeight = 216;
    bool autoResizeOnKeyboardVisibilityChanged = false;
    std::shared_ptr<ui::View> tapView;
    std::shared_ptr<ui::ImageView> inputBackgroundView;
    std::shared_ptr<ui::TextField> textViewBackgroundView;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::Label> lblPlaceholder;
    std::shared_ptr<ui::Button> sendButton;
    std::weak_ptr<InputDelegate> delegate;
    int replyTag = 0;

    std::string text() const;
    void setText(const std::string& text);
    void setPlaceholder(const std::string& text);
    void showCommentView();
    void disappear();
    void sendButtonPressed();
    void fitText();
    // The bar's height for a text: 44 for one line, else the wrapped height + 24, at most 78.
    void adjustTextInputHeightForText(const std::string& text, bool animated);

    bool textViewShouldChangeText(ui::TextView& textView, ui::TextRange range,
                                  const std::string& replacement) override;
    void textViewDidBeginEditing(ui::TextView&) override { beganEditing(); }
    void textViewDidEndEditing(ui::TextView&) override;
    void textViewDidChange(ui::TextView&) override;

    void layoutSubviews() override;
    void willMoveToSuperview(ui::View* newSuperview) override;
    std::string className() const override { return "YMReplyInputView"; }

private:
    void composeView();
    void listenForKeyboardNotifications(bool listen);
    void updateKeyboardProperties(const foundation::Notification& note);
    void keyboardWillShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note) { updateKeyboardProperties(note); }
    void keyboardDidShow();
    void beganEditing();
    void endedEditing();
    void showPlaceholderIfEmpty();

    Subscription m_willShow;
    Subscription m_willHide;
    Subscription m_didShow;
    core::TimerHandle m_return;
};

} // namespace school
