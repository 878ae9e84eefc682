#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

// The last sign-up screen: a welcome, and the button that enters the app. It fetches the new
// user's record with "/GetUserByUid", fills the session, records the account in the account
// map and pushes the main tab bar on the same stack.
class RegFinishViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The enter button.
    void logAppBtnPressed();

    // The welcome picture's number for a screen of this size in points.
    static int welcomePictureNumber(double width, double height);

    const std::shared_ptr<ui::Label>& tipLb() const { return m_tipLb; }
    const std::shared_ptr<ui::Button>& logAppBtn() const { return m_logAppBtn; }
    const std::shared_ptr<ui::ImageView>& BackImg() const { return m_BackImg; }
    const std::string& welcomePicture() const { return m_welcomePicture; }

private:
    void answered(const net::HttpResponse& response);

    std::shared_ptr<ui::Label> m_tipLb;
    std::shared_ptr<ui::Button> m_logAppBtn;
    std::shared_ptr<ui::ImageView> m_BackImg;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
    std::string m_welcomePicture;
};

} // namespace school
