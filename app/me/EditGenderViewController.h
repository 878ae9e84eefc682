#pragma once

#include "me/EditBaseViewController.h"
#include "platform/net/HttpResponse.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
} // namespace ui

namespace school {

// The gender editor (parents only): two rows, male (tag 1) and female (tag 2), the current
// one marked. A tap marks its row and sends it at once; the editor leaves once the service
// has taken it. It sends only while the session holds every other profile value, so that the
// update cannot blank one.
class EditGenderViewController : public EditBaseViewController {
public:
    using EditBaseViewController::EditBaseViewController;

    void viewDidLoad() override;

    // A tap on a row: 1 male, 2 female.
    void xbBtnAction(int tag);

    const std::shared_ptr<ui::ImageView>& img1() const { return m_img1; }
    const std::shared_ptr<ui::ImageView>& img2() const { return m_img2; }
    const std::shared_ptr<ui::Button>& button(int tag) const { return tag == 2 ? m_button2 : m_button1; }

private:
    void mark(int tag);
    void answered(const net::HttpResponse& response, const std::string& xbm);

    std::shared_ptr<ui::View> m_backView;
    std::shared_ptr<ui::ImageView> m_img1;
    std::shared_ptr<ui::ImageView> m_img2;
    std::shared_ptr<ui::Button> m_button1;
    std::shared_ptr<ui::Button> m_button2;
};

} // namespace school
