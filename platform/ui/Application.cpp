/*
 * Keeps the process's application record: a weakly held key window, the addresses it accepted, and
 * a three-state life cycle. Each transition sets the new state first and then tells the delegate,
 * and does nothing if the state would not change. launch asks the delegate and then becomes
 * active. enterBackground goes through resignActive, so an active application reaches background
 * by way of inactive. enterForeground returns through inactive to active.
 */
#include "platform/ui/Application.h"

#include "platform/core/Current.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

namespace ui {

Application& Application::shared() {
    return core::Current<Application>::get();
}

Window* Application::keyWindow() const {
    // Only a weak pointer is held, so this is null once the window has been destroyed. The raw
    // pointer stays valid only while some other owner keeps the window.
    return m_keyWindow.lock().get();
}

bool Application::canOpenURL(const std::string& url) const {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    m_openedURLs.push_back(url);
    return true;
}

bool Application::openTelephoneURL(const std::string& url) {
    if (url.rfind("tel:", 0) != 0) return false;
    m_telephoneURLs.push_back(url);
    return true;
}

bool Application::launch(const foundation::Value& options) {
    bool ok = true;
    // The delegate's answer is returned, but the application becomes active whatever it says.
    if (m_delegate) ok = m_delegate->didFinishLaunching(*this, options);
    becomeActive();
    return ok;
}

void Application::resignActive() {
    if (m_state != ApplicationState::Active) return;
    m_state = ApplicationState::Inactive;
    if (m_delegate) m_delegate->willResignActive(*this);
}

void Application::enterBackground() {
    resignActive();
    if (m_state == ApplicationState::Background) return;
    m_state = ApplicationState::Background;
    if (m_delegate) m_delegate->didEnterBackground(*this);
}

void Application::enterForeground() {
    if (m_state != ApplicationState::Background) return;
    m_state = ApplicationState::Inactive;
    if (m_delegate) m_delegate->willEnterForeground(*this);
    becomeActive();
}

void Application::becomeActive() {
    if (m_state == ApplicationState::Active) return;
    m_state = ApplicationState::Active;
    if (m_delegate) m_delegate->didBecomeActive(*this);
}

void Application::terminate() {
    if (m_delegate) m_delegate->willTerminate(*this);
}

void Application::reset() {
    // The first responder resigns before the object is replaced.
    if (auto first = Responder::currentFirstResponder()) first->resignFirstResponder();
    Keyboard::shared().reset();
    *this = Application();
}

} // namespace ui
