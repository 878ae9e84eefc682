#pragma once

#include "platform/ui/TextEditing.h"

#include <string>

namespace ui {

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
    // Text being composed by an input method: shown in place and replaced by the next
    // marked or inserted text; unmarkText() keeps it as typed.
    virtual void setMarkedText(const std::string& text) = 0;
    virtual void unmarkText() = 0;
    virtual bool hasMarkedText() const = 0;
};

} // namespace ui
