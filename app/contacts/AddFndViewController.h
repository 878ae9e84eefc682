#pragma once

#include "common/session/Observe.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

// The add-friend screen ("添加好友"): finds a user by account, typed on the entry screen
// (searchViewController, which answers through "loadResult") or scanned from that user's
// account QR code, and opens the found user's person card (the personal centre for the own
// account). It shows the user's own account and account QR code ("0:" and the account) for
// others to scan. A scanned account is looked up with the scan screen left open beneath: a
// look-up that ends in an alert or a toast there hands it back to reading. Observes
// "loadResult" from its view's loading for as long as it lives; main thread only.
class AddFndViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    AddFndViewController();
    ~AddFndViewController() override;

    std::shared_ptr<ui::TextField> numTextField;
    std::shared_ptr<ui::Label> myAcc;
    std::shared_ptr<ui::ImageView> qrcodeIcon;
    std::shared_ptr<ui::Button> searchButton; // addMsg
    std::shared_ptr<ui::Button> scanButton;   // qrcode:
    const std::shared_ptr<ui::ProgressHUD>& waitView() const { return m_waitView; }

    void viewDidLoad() override;

    // The image of a QR code of the text at that size, dark modules in the first colour.
    static std::shared_ptr<graphics::Image> createQRWithString(const std::string& text, ui::Size size,
                                                               const ui::Color& color,
                                                               const ui::Color& bkColor);

    void addMsg();
    void qrcode();
    void sendRequestOfAddNewFriendWithNumber(const std::string& number);

    bool textFieldShouldBeginEditing(ui::TextField& field) override;

private:
    std::shared_ptr<AddFndViewController> self();
    void loadResult(const foundation::Notification& note);
    // Only for parents: the others look up without it.
    void showWait();
    void hideWait();
    // The scan screen this screen opened, when it is on top, reads codes again.
    void scanAgain();

    Subscription m_loadResult;
    std::shared_ptr<ui::ProgressHUD> m_waitView;
    std::vector<net::HttpTask> m_transfers;
};

} // namespace school
