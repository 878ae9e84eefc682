#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

// The feedback form: a free text of at most 240 UTF-16 units (never cut inside a character
// or while an input method composes), sent with "/feedback" and its content hash. Only a
// kept feedback closes the form; a refusal or a failure leaves the text for another try.
class reportViewController : public ui::ViewController, public ui::TextViewDelegate {
public:
    static constexpr std::size_t kMaxLength = 240;
    static constexpr double kSendDelay = 0.1;
    static constexpr double kReportDelay = 0.5;
    static constexpr int kFailureAlertTag = 1;

    void viewDidLoad() override;
    void touchesBegan(const ui::Touches& touches) override;

    void commitBtnPressed();
    void sendMsg();
    void addReport();
    void feedBack();
    void PanGestureTap();
    void waitViewShow();
    void waitViewHide();
    // The local time as "yyyymmddHHmmssSSS" (minutes in the month's place too).
    static std::string stringFromDate();

    bool textViewShouldChangeText(ui::TextView& textView, ui::TextRange range,
                                  const std::string& replacement) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;

    const std::shared_ptr<ui::TextView>& textfield() const { return m_textfield; }
    const std::shared_ptr<ui::Label>& placeHolderLabel() const { return m_placeHolderLabel; }
    const std::shared_ptr<ui::Label>& countLabel() const { return m_countLabel; }
    const std::shared_ptr<ui::Button>& button() const { return m_button; }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return m_HUD; }

private:
    void answered(const net::HttpResponse& response);
    void updateCount();

    std::shared_ptr<ui::TextView> m_textfield;
    std::shared_ptr<ui::Label> m_placeHolderLabel;
    std::shared_ptr<ui::Label> m_countLabel;
    std::shared_ptr<ui::Button> m_button;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
};

} // namespace school
