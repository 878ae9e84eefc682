#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

namespace school {

// Told which answer the user gave to the friend request of a row: 1 accept, 2 refuse.
class authDelegate {
public:
    virtual ~authDelegate() = default;
    virtual void authYesForIndexPath(const ui::IndexPath& indexPath, int authed) = 0;
};

// One friend request: the other user's head picture and nickname, what the request is, and
// the state button ("同意" on a received pending request, the only one that can be tapped).
class authTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "iddddd";
    static constexpr double kHeight = 55;

    authTableViewCell();

    std::shared_ptr<ui::ImageView> headImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> nickLabel;
    std::shared_ptr<ui::Button> yesBtn;
    std::shared_ptr<ui::View> backView;

    std::string mtype; // "from": sent by the user, "to": received
    foundation::Value uid;
    ui::IndexPath idx;
    // The screen; weak, as the screen owns the table that owns the cell.
    std::weak_ptr<authDelegate> adelegate;

    const foundation::Value& authed() const { return m_authed; }
    // Keeps the state and restyles the button; set mtype first.
    void setAuthed(const foundation::Value& authed);
    // Whether a tap on the button answers the request.
    bool buttonAnswers() const { return m_buttonAnswers; }

    void yesActon();
    void noAction();

    std::string className() const override { return "authTableViewCell"; }
    void layoutSubviews() override;

private:
    foundation::Value m_authed;
    bool m_buttonAnswers = false;
};

} // namespace school
