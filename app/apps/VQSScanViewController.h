#pragma once

#include "common/navigation/ScanViewStyle.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

namespace school {

// The QR scan screen. Made plainly and configured by setters before it is pushed. So far it
// shows its frame and tip and answers a recognised text for the binding purpose only
// ("isBinding": the parent's activation code is looked up and the confirm screen opens above
// this one); reading frames from the camera, and the other purposes, come with the scanning
// screens.
class VQSScanViewController : public ui::ViewController {
public:
    static constexpr const char* kWaitText = "请稍后";

    // Called on the main thread with the text found for the caller; maybe never.
    using CompletionBlock = std::function<void(const std::string& text)>;

    void setCompletionBlock(CompletionBlock block) { m_completion = std::move(block); }
    const CompletionBlock& completionBlock() const { return m_completion; }
    // "isLogin", "isReg", "isAddFriend" or "isBinding".
    void setStatusType(std::string type) { m_statusType = std::move(type); }
    const std::string& statusType() const { return m_statusType; }
    // Nothing: the screen's own tip.
    void setTipStr(std::optional<std::string> tip) { m_tipStr = std::move(tip); }
    const std::optional<std::string>& tipStr() const { return m_tipStr; }
    void setStyle(std::shared_ptr<ScanViewStyle> style) { m_style = std::move(style); }
    const std::shared_ptr<ScanViewStyle>& style() const { return m_style; }
    void setIsQQSimulator(bool on) { m_isQQSimulator = on; }
    bool isQQSimulator() const { return m_isQQSimulator; }

    void viewDidLoad() override;
    // A text the camera recognised: runs the rules of the purpose.
    void showNextVCWithScanResult(const std::string& text);
    // Looks up the activation code under "qcode" in the sign-up pad ("/bindinfo").
    void getQcodeInfo();

    const std::shared_ptr<ui::Label>& tipLabel() const { return m_tipLabel; }
    // "请稍后" over the scan area while a text is worked on; null otherwise.
    const std::shared_ptr<ui::Label>& waitLabel() const { return m_waitLabel; }

private:
    void showWait();
    void hideWait();
    void showMessage(const std::string& message);

    std::shared_ptr<ui::View> m_scanFrame;
    std::shared_ptr<ui::Label> m_tipLabel;
    std::shared_ptr<ui::Label> m_waitLabel;
    CompletionBlock m_completion;
    std::string m_statusType;
    std::optional<std::string> m_tipStr;
    std::shared_ptr<ScanViewStyle> m_style;
    bool m_isQQSimulator = false;
};

} // namespace school
