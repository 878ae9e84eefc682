#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace graphics {
class Image;
}
namespace ui {
class Label;
class ScrollView;
} // namespace ui

namespace school {

// The whole text of a scanned code that the log-in scan finds no use for ("扫描结果"), opened
// above the scan screen and left with the back button; it offers no action. A long text wraps
// and scrolls.
class ScanResultViewController : public ui::ViewController {
public:
    static constexpr const char* kTitle = "扫描结果";

    void setImgScan(std::shared_ptr<graphics::Image> image) { m_imgScan = std::move(image); }
    void setStrScan(std::string text) { m_strScan = std::move(text); }
    const std::string& strScan() const { return m_strScan; }
    void setStrCodeType(std::string type) { m_strCodeType = std::move(type); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    const std::shared_ptr<ui::Label>& labelScanText() const { return m_labelScanText; }

private:
    std::shared_ptr<graphics::Image> m_imgScan;
    std::string m_strScan;
    std::string m_strCodeType;
    std::shared_ptr<ui::Label> m_labelScanText;
    std::shared_ptr<ui::ScrollView> m_scroller;
};

} // namespace school
