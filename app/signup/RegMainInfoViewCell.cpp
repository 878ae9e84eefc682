/*
 * Lays out one confirmation row: a grey 80-point title at x 15 and the value from x 95 to 15
 * points short of the right edge, both one AccountLook::kRowHeight tall.
 */
#include "signup/RegMainInfoViewCell.h"

#include "common/widgets/AccountLook.h"
#include "platform/ui/Label.h"

namespace school {

RegMainInfoViewCell::RegMainInfoViewCell(double width)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setFrame({0, 0, width, AccountLook::kRowHeight});
    m_titleLabel = ui::Label::create({15, 0, 80, AccountLook::kRowHeight});
    m_titleLabel->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    m_titleLabel->setTextColor(AccountLook::hintGrey());
    // 95 + (width − 110) ends the value at width − 15.
    m_contentLabel = ui::Label::create({95, 0, width - 110, AccountLook::kRowHeight});
    m_contentLabel->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    contentView()->addSubview(m_titleLabel);
    contentView()->addSubview(m_contentLabel);
}

} // namespace school
