#pragma once

#include "platform/ui/Touch.h"

#include <memory>

namespace ui {

// The base of everything that takes part in event handling: views and controllers.
// Touches that a responder does not handle go up the chain (view, its controller, the
// superview ...). One responder of the application is first responder at a time: the
// text input that receives typing.
class Responder : public std::enable_shared_from_this<Responder> {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Resigns the current first responder (if any) first; false when either refuses.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // True for text inputs: while they are first responder the keyboard is shown.
    virtual bool showsKeyboard() const { return false; }

    static std::shared_ptr<Responder> currentFirstResponder();

    // Default: pass the touches on to the next responder.
    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);

    template <class T> std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

protected:
    // Right after this became or stopped being first responder, before the keyboard moves.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
};

} // namespace ui
