#pragma once

#include "common/requests/UpdateUserRequest.h"
#include "me/EditBaseViewController.h"
#include "platform/net/HttpResponse.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class TextField;
} // namespace ui

namespace school {

// The road the nickname and full-name editors share: the confirm button waits 0.55 s, then
// the text is collapsed (runs of spaces and tabs become one space, none at the ends), checked
// as typed and as collapsed, and sent with "/UpdateUser". The editor leaves only once the
// service has taken the change; a refusal or failure leaves it open with the text.
class EditTextViewController : public EditBaseViewController {
public:
    static constexpr double kCheckDelay = 0.55;

    using EditBaseViewController::EditBaseViewController;

    void viewDidLoad() override;

    // The confirm button: the keyboard goes, the check follows after kCheckDelay.
    void confirm();
    void checkAndSend();

    // Splits at the space separators and the tab (not at line ends), drops empty pieces and
    // joins the rest with one space.
    static std::string collapsedText(const std::string& text);

    const std::shared_ptr<ui::TextField>& textField() const { return m_textField; }
    const std::shared_ptr<ui::View>& tfBackgroundView() const { return m_tfBackgroundView; }
    const std::shared_ptr<ui::Button>& confirmBtn() const { return m_confirmBtn; }

protected:
    // What sets the two editors apart.
    virtual const char* key() const = 0;
    virtual double bottomHairlineOffset() const = 0;
    // The failed check's message, or nothing when the text passes.
    virtual std::optional<std::string> refusal(const std::string& text) const = 0;
    virtual const char* offlineMessage() const = 0;
    virtual const char* responseLog() const = 0;
    virtual void fill(UpdateUserRequest& request, const std::string& value) const = 0;
    // After "err" 0: the session, the circle cache and the notifications.
    virtual void apply(const std::string& value) = 0;
    // After any other "err".
    virtual void refused() = 0;

    void closeKeyboard();

private:
    void answered(const net::HttpResponse& response, const std::string& value);
    void stopWithAlert(const std::string& message, const std::string& button);

    std::shared_ptr<ui::TextField> m_textField;
    std::shared_ptr<ui::View> m_tfBackgroundView;
    std::shared_ptr<ui::Button> m_confirmBtn;
};

} // namespace school
