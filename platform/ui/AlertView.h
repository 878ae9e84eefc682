#pragma once

#include "platform/ui/AlertPanel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;

// What an alert tells its delegate. Every call has a default that does nothing.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& /*alertView*/, int /*buttonIndex*/) {}
    virtual void willPresentAlertView(AlertView& /*alertView*/) {}
    virtual void didPresentAlertView(AlertView& /*alertView*/) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& /*alertView*/, int /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& /*alertView*/, int /*buttonIndex*/) {}
};

// A centred alert over the key window with a title, a message and buttons. The cancel
// button, when given, has index 0 and the other buttons follow in order. Two buttons
// stand side by side (cancel at the left), more are stacked.
class AlertView : public AlertPanel {
public:
    AlertView(std::string title = {}, std::string message = {},
              std::shared_ptr<AlertViewDelegate> delegate = nullptr,
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }

    // Held weakly; any object deriving from AlertViewDelegate.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<AlertViewDelegate>(delegate);
    }
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }

    // Over the key window; without one nothing is shown (and a line is logged).
    void show();
    // Over the window of `view` (or the top of its tree).
    void showOver(View& view);

    std::string className() const override { return "AlertView"; }

    static constexpr double kWidth = 270;

protected:
    void arrange(Size hostSize) override;
    void reportClicked(int index) override;
    void reportWillPresent() override;
    void reportDidPresent() override;
    void reportWillDismiss(int index) override;
    void reportDidDismiss(int index) override;

private:
    std::string m_title;
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_messageLabel;
};

} // namespace ui
