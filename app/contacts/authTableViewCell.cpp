#include "contacts/authTableViewCell.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace school {

authTableViewCell::authTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    backView = std::make_shared<ui::View>();
    contentView()->addSubview(backView);
    headImageView = std::make_shared<ui::ImageView>(ui::Rect{10, 7.5, 40, 40});
    contentView()->addSubview(headImageView);
    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setFont(graphics::Font::systemFont(15));
    contentView()->addSubview(nameLabel);
    nickLabel = std::make_shared<ui::Label>();
    nickLabel->setFont(graphics::Font::systemFont(12));
    nickLabel->setTextColor(ui::Color::gray());
    contentView()->addSubview(nickLabel);
    yesBtn = ui::Button::create(ui::ButtonType::Custom);
    yesBtn->titleLabel()->setFont(graphics::Font::systemFont(14));
    yesBtn->setCornerRadius(3);
    yesBtn->setClipsToBounds(true);
    contentView()->addSubview(yesBtn);
    // The button lives inside the cell, so the cell outlives its action.
    yesBtn->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
        if (m_buttonAnswers) yesActon();
    });
}

void authTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    backView->setFrame(contentView()->bounds());
    // The sent request's text ("...的消息已发送") needs 15 characters: the labels run up to
    // 5 points before the button, which is as wide as its longest title needs.
    nameLabel->setFrame({60, 8, width - 136, 20});
    nickLabel->setFrame({60, 31, width - 136, 16});
    yesBtn->setFrame({width - 71, 13, 56, 29});
}

void authTableViewCell::setAuthed(const foundation::Value& authed) {
    m_authed = authed;
    const std::int64_t state = authed.isNil() ? -1 : authed.integerValue();
    switch (state) {
    case 0:
        if (mtype == "to") {
            yesBtn->setTitle("同意");
            yesBtn->setBackgroundColor(ui::Color::rgb(30, 170, 242));
            yesBtn->setTitleColor(ui::Color::white());
            m_buttonAnswers = true;
        } else {
            yesBtn->setTitle("申请中");
            yesBtn->setBackgroundColor(ui::Color::lightGray());
            yesBtn->setTitleColor(ui::Color::white());
            m_buttonAnswers = false;
        }
        break;
    case 1:
        yesBtn->setTitle("已同意");
        yesBtn->setBackgroundColor(ui::Color::clear());
        yesBtn->setTitleColor(ui::Color::gray());
        m_buttonAnswers = false;
        break;
    case 2:
        // Drawn as "已同意" is: a new cell's button would otherwise show a white title on
        // a clear background, and a reused one the look of its last state.
        yesBtn->setTitle("已拒绝");
        yesBtn->setBackgroundColor(ui::Color::clear());
        yesBtn->setTitleColor(ui::Color::gray());
        m_buttonAnswers = false;
        break;
    default:
        // An unknown state leaves the button as it was.
        break;
    }
}

void authTableViewCell::yesActon() {
    if (auto delegate = adelegate.lock()) delegate->authYesForIndexPath(idx, 1);
}

void authTableViewCell::noAction() {
    if (auto delegate = adelegate.lock()) delegate->authYesForIndexPath(idx, 2);
}

} // namespace school
