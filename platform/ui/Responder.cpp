#include "platform/ui/Responder.h"

#include "platform/ui/Keyboard.h"

namespace ui {

namespace {
// The application's first responder. Main thread only, like everything in the view layer.
std::weak_ptr<Responder> g_firstResponder;
const Responder* g_firstResponderKey = nullptr;
// The responder taking over while the previous one resigns, so that moving between two
// text inputs keeps the keyboard up.
Responder* g_incoming = nullptr;
} // namespace

Responder::~Responder() {
    if (g_firstResponderKey == this) {
        g_firstResponder.reset();
        g_firstResponderKey = nullptr;
    }
    // Virtual calls no longer reach the text input here, so the keyboard checks who raised it.
    Keyboard::shared().responderGone(this);
}

bool Responder::isFirstResponder() const {
    return g_firstResponderKey == this && !g_firstResponder.expired();
}

std::shared_ptr<Responder> Responder::currentFirstResponder() {
    return g_firstResponder.lock();
}

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto current = g_firstResponder.lock()) {
        g_incoming = this;
        const bool resigned = current->resignFirstResponder();
        g_incoming = nullptr;
        if (!resigned) return false;
    }
    g_firstResponder = weak_from_this();
    g_firstResponderKey = this;
    didBecomeFirstResponder();
    if (isFirstResponder() && showsKeyboard()) Keyboard::shared().show(this);
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    g_firstResponder.reset();
    g_firstResponderKey = nullptr;
    didResignFirstResponder();
    if (showsKeyboard() && !(g_incoming && g_incoming->showsKeyboard())) Keyboard::shared().hide();
    return true;
}

void Responder::touchesBegan(const Touches& touches) {
    if (auto* next = nextResponder()) next->touchesBegan(touches);
}
void Responder::touchesMoved(const Touches& touches) {
    if (auto* next = nextResponder()) next->touchesMoved(touches);
}
void Responder::touchesEnded(const Touches& touches) {
    if (auto* next = nextResponder()) next->touchesEnded(touches);
}
void Responder::touchesCancelled(const Touches& touches) {
    if (auto* next = nextResponder()) next->touchesCancelled(touches);
}

} // namespace ui
