#pragma once

#include "common/navigation/ScanScreen.h"
#include "common/navigation/ScanViewStyle.h"
#include "platform/media/BarcodeReader.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}
namespace net {
struct HttpResponse;
}
namespace ui {
class Button;
class Label;
class ScanCapture;
class ScanView;
class View;
} // namespace ui

namespace school {

struct ScanDecision;

// The QR scan screen: the camera's picture behind a framed scan area, the tip above it and the
// torch below it. It reads one code at a time and acts on its text by the purpose its opener
// set (log-in, sign-up, binding, adding a friend, or none: a web page's request), looking an
// activation code up with "/bindinfo" where the purpose asks for it. Made plainly and
// configured by setters before it is pushed.
//
// Scanning starts 0.2 s after each appearance and stops when the screen leaves. A lookup keeps
// the screen alive until its answer has been handled: the answer still fills the sign-up pad
// and the session and still calls back when the user has left, but opens, closes and alerts
// nothing once the screen is off its navigation stack.
class VQSScanViewController : public ui::ViewController, public ScanScreen {
public:
    static constexpr const char* kTitle = "扫描二维码";
    static constexpr const char* kDefaultTip = "将取景框对准二维码即可扫描";
    static constexpr const char* kStartingText = "相机启动中";
    static constexpr const char* kWaitText = "请稍后";
    static constexpr double kStartDelay = 0.2;

    // Called on the main thread with the text found for the caller; maybe never.
    using CompletionBlock = std::function<void(const std::string& text)>;

    VQSScanViewController();
    ~VQSScanViewController() override;

    void setCompletionBlock(CompletionBlock block) { m_completion = std::move(block); }
    const CompletionBlock& completionBlock() const { return m_completion; }
    // "isLogin", "isReg", "isBinding", "isAddFriend", or anything else for a caller that only
    // wants an account (read like "isAddFriend").
    void setStatusType(std::string type) { m_statusType = std::move(type); }
    const std::string& statusType() const { return m_statusType; }
    // Nothing: the screen's own tip.
    void setTipStr(std::optional<std::string> tip) { m_tipStr = std::move(tip); }
    const std::optional<std::string>& tipStr() const { return m_tipStr; }
    void setStyle(std::shared_ptr<ScanViewStyle> style) { m_style = std::move(style); }
    const std::shared_ptr<ScanViewStyle>& style() const { return m_style; }
    // The bottom bar with the torch, and the tip kept in front.
    void setIsQQSimulator(bool on) { m_isQQSimulator = on; }
    bool isQQSimulator() const { return m_isQQSimulator; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The reader's results of one recognition; capture has stopped.
    void scanResultWithArray(std::vector<media::BarcodeResult> results);
    // A recognised text: runs the rules of the purpose.
    void showNextVCWithScanResult(const std::string& text);
    // Looks up the activation code under "qcode" in the sign-up pad ("/bindinfo").
    void getQcodeInfo();
    // The torch button.
    void turnOffLed();
    // The caller's outcome of a text it was handed leaves the user here: "请稍后" goes and the
    // camera reads again.
    void scanAgain() override;

    const std::shared_ptr<ui::ScanView>& qRScanView() const { return m_qRScanView; }
    const std::shared_ptr<ui::Label>& topTitle() const { return m_topTitle; }
    const std::shared_ptr<ui::View>& bottomItemsView() const { return m_bottomItemsView; }
    const std::shared_ptr<ui::Button>& btnFlash() const { return m_btnFlash; }
    const std::shared_ptr<graphics::Image>& scanImage() const { return m_scanImage; }
    bool isOpenFlash() const { return m_isOpenFlash; }
    // The camera reads codes now.
    bool isScanning() const;

private:
    void drawScanView();
    void drawBottomItems();
    void startScan();
    void restartScanning();
    void openOrCloseFlash();
    void carryOut(const ScanDecision& decision, const std::string& text);
    void lookupAnswered(std::int64_t lookupType, const net::HttpResponse& response);
    void closeScreen();
    void call(const std::string& text);
    // An alert with one button; `then` runs when it is chosen.
    void showAlert(const std::string& title, const std::string& message, const std::string& button,
                   std::function<void()> then);
    // Hides the busy indicator, then an alert without title whose button restarts scanning.
    void showMessage(const std::string& message);
    std::shared_ptr<VQSScanViewController> self();

    std::shared_ptr<ui::ScanCapture> m_scanObj;
    std::shared_ptr<ui::ScanView> m_qRScanView;
    std::shared_ptr<graphics::Image> m_scanImage;
    std::shared_ptr<ScanViewStyle> m_style;
    // Recognition covers the whole picture; nothing limits it to the frame.
    bool m_isOpenInterestRect = false;
    bool m_isQQSimulator = false;
    std::shared_ptr<ui::Label> m_topTitle;
    bool m_isOpenFlash = false;
    std::shared_ptr<ui::View> m_bottomItemsView;
    std::shared_ptr<ui::Button> m_btnFlash;
    CompletionBlock m_completion;
    std::string m_statusType;
    std::optional<std::string> m_tipStr;
};

} // namespace school
