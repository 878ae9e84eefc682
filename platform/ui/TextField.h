#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

inline constexpr const char* kTextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

class TextField;

// Every hook has the platform's default answer.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // range in UTF-16 units of the current text.
    virtual bool textFieldShouldChangeCharacters(TextField&, TextRange /*range*/,
                                                 const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// One line of editable text. A tap focuses it (becomes first responder, raising the
// keyboard). Typing goes through the delegate, then sends EditingChanged and posts
// "UITextFieldTextDidChangeNotification" with the field as sender; setting text in code
// does neither, as on the platform.
class TextField : public Control, public TextInput {
public:
    explicit TextField(const Rect& frame = {});
    static std::shared_ptr<TextField> create(const Rect& frame = {}) {
        return std::make_shared<TextField>(frame);
    }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder) { m_placeholder = std::move(placeholder); }
    Color placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const Color& color) { m_placeholderColor = color; }
    const Font& font() const { return m_font; }
    void setFont(const Font& font) { m_font = font; }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color) { m_textColor = color; }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle style) { m_borderStyle = style; }
    bool isSecureTextEntry() const { return m_secure; }
    // Secure entry draws bullets, and the field clears whenever editing begins.
    void setSecureTextEntry(bool secure) { m_secure = secure; }
    KeyboardType keyboardType() const override { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    ReturnKeyType returnKeyType() const override { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return m_clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { m_clearsOnBeginEditing = clears; }
    const std::shared_ptr<View>& leftView() const { return m_leftView; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode mode);

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isEditing() const { return m_editing; }
    // The caret or selection, UTF-16.
    TextRange selectedRange() const { return m_selection; }
    void setSelectedRange(TextRange range);
    // Whether the clear button shows now.
    bool isClearButtonVisible() const;
    // A tap on the clear button.
    void clearButtonTapped();
    // The text as drawn: bullets for secure entry.
    std::string displayText() const;
    // Where the text is drawn: bounds less the border's padding, left view and clear button.
    Rect textRect() const;

    // First responder
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool showsKeyboard() const override { return true; }

    // TextInput
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void pressReturn() override;
    void setMarkedText(const std::string& text) override;
    void unmarkText() override;
    bool hasMarkedText() const override { return m_marked.has_value(); }

    void layoutSubviews() override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "TextField"; }
    std::vector<std::string> texts() const override;
    void describeState(std::vector<std::string>& out) const override;

protected:
    void endTracking(const Touch& touch) override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    // Applies an edit the delegate agreed to; false when it refused.
    bool edit(TextRange range, const std::string& replacement, bool keepMarked);
    void textChanged();
    bool showsMode(TextFieldViewMode mode) const;

    std::string m_text;
    std::string m_placeholder;
    Color m_placeholderColor = Color::white(0.7);
    Font m_font = Font::systemFont(17);
    Color m_textColor = Color::black();
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    bool m_secure = false;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
    bool m_clearsOnBeginEditing = false;
    std::shared_ptr<View> m_leftView;
    TextFieldViewMode m_leftViewMode = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    bool m_editing = false;
    TextRange m_selection;
    std::optional<TextRange> m_marked;
};

} // namespace ui
