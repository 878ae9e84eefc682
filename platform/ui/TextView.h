#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

inline constexpr const char* kTextViewTextDidBeginEditingNotification =
    "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification =
    "UITextViewTextDidEndEditingNotification";

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // range in UTF-16 units of the current text.
    virtual bool textViewShouldChangeText(TextView&, TextRange /*range*/,
                                          const std::string& /*replacement*/) {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

// Several lines of editable text that scroll inside the view. The text sits inside
// textContainerInset (8 above and below) with 5 points of padding left and right; the
// content size is that text's height plus the insets, at least one line. Every change by
// typing (marked text included) asks the delegate, then tells it and posts
// "UITextViewTextDidChangeNotification" with the view as sender.
class TextView : public View, public TextInput {
public:
    static constexpr double kLineFragmentPadding = 5;

    explicit TextView(const Rect& frame = {});
    static std::shared_ptr<TextView> create(const Rect& frame = {}) {
        return std::make_shared<TextView>(frame);
    }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color) { m_textColor = color; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    KeyboardType keyboardType() const override { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    ReturnKeyType returnKeyType() const override { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    EdgeInsets textContainerInset() const { return m_inset; }
    void setTextContainerInset(EdgeInsets inset) { m_inset = inset; }

    std::shared_ptr<TextViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { m_delegate = std::move(delegate); }

    TextRange selectedRange() const { return m_selection; }
    void setSelectedRange(TextRange range);
    // The text being composed by an input method, if any (UTF-16).
    std::optional<TextRange> markedTextRange() const { return m_marked; }

    Size contentSize() const;
    Point contentOffset() const { return m_contentOffset; }
    void setContentOffset(Point offset) { m_contentOffset = offset; }
    // Scrolls so that the end of the text shows.
    void scrollToEnd();
    // The lines of the text that show whole in the view at its offset, joined by line breaks:
    // what a person can read in it.
    std::string shownText() const;

    bool canBecomeFirstResponder() const override { return m_editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool showsKeyboard() const override { return true; }

    // TextInput: the return key inserts a line break.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void pressReturn() override { insertText("\n"); }
    void setMarkedText(const std::string& text) override;
    void unmarkText() override;
    bool hasMarkedText() const override { return m_marked.has_value(); }

    void touchesBegan(const Touches&) override {}
    void touchesMoved(const Touches&) override {}
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches&) override {}

    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "TextView"; }
    std::vector<std::string> texts() const override;
    void describeState(std::vector<std::string>& out) const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool edit(TextRange range, const std::string& replacement, bool keepMarked);
    graphics::TextLayoutResult layoutText() const;

    std::string m_text;
    Font m_font = Font::systemFont(12);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    bool m_scrollEnabled = true;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    EdgeInsets m_inset{8, 0, 8, 0};
    std::weak_ptr<TextViewDelegate> m_delegate;
    TextRange m_selection;
    std::optional<TextRange> m_marked;
    Point m_contentOffset;
};

} // namespace ui
