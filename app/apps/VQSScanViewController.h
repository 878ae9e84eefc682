#pragma once

#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

namespace school {

// The look of the scan frame and the area in which codes are read.
struct ScanViewStyle {
    // How far the frame stands above the screen's centre, in points.
    double centerUpOffset = 0;
    int cornerStyle = 0;
    double frameLineWidth = 0;
    double cornerWidth = 0;
    double cornerHeight = 0;
    int animationStyle = 0;
    std::string animationImageName;

    // The frame of the app's scans: 44 points above the centre, corners 24 points long and
    // 6 wide, the moving line (animation style 0) in the picture given.
    static std::shared_ptr<ScanViewStyle> corners(int cornerStyle, std::string animationImageName) {
        auto style = std::make_shared<ScanViewStyle>();
        style->centerUpOffset = 44;
        style->cornerStyle = cornerStyle;
        style->frameLineWidth = 6;
        style->cornerWidth = 24;
        style->cornerHeight = 24;
        style->animationStyle = 0;
        style->animationImageName = std::move(animationImageName);
        return style;
    }
};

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
