#pragma once

#include "platform/ui/TextEditing.h"

#include <string>

namespace ui {

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done };

// The phone's number pads have digits and a delete key, and no return key.
inline bool hasReturnKey(KeyboardType type) {
    return type != KeyboardType::NumberPad && type != KeyboardType::PhonePad &&
           type != KeyboardType::DecimalPad;
}

// What the keyboard does to the focused text input. TextField and TextView implement it;
// the test driver types through it, as a person on the keyboard would.
class TextInput {
public:
    virtual ~TextInput() = default;
    // Replaces the marked text, or else the selection, after the delegate has agreed.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The return key.
    virtual void pressReturn() = 0;
    // The keyboard the input asks for, and what its return key says.
    virtual KeyboardType keyboardType() const = 0;
    virtual ReturnKeyType returnKeyType() const = 0;
    // Text being composed by an input method: shown in place and replaced by the next
    // marked or inserted text; unmarkText() keeps it as typed.
    virtual void setMarkedText(const std::string& text) = 0;
    virtual void unmarkText() = 0;
    virtual bool hasMarkedText() const = 0;
};

} // namespace ui
