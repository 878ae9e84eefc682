/*
 * A contact row: picture, name, three hairlines the caller may show, and user-type badges redrawn
 * at each layout. Setting the type or the index flag only marks the cell for layout, and
 * layoutSubviews rebuilds the badges from both.
 */
#include "common/widgets/ContactsTableViewCell.h"

#include "common/widgets/UserTypeView.h"
#include "platform/ui/Screen.h"

namespace school {

namespace {

std::shared_ptr<ui::View> hiddenHairline(const ui::Rect& frame) {
    auto line = ui::View::create(frame);
    line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    line->setHidden(true);
    return line;
}

} // namespace

ContactsTableViewCell::ContactsTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // All widths follow the main screen's width, not the cell's, so the row is laid out for the
    // full screen.
    const double width = ui::Screen::main().bounds().width();
    iconImage = ui::ImageView::create({15, 7.5, 40, 40});
    nameLabel = ui::Label::create({65, 17.5, width - 160, 20});
    nameLabel->setFont(ui::Font::systemFont(16));
    // The hairlines start hidden; the owner of the row shows whichever fit the row's place in its
    // section.
    topLine = hiddenHairline({0, 0, width, 0.5});
    longBottomLine = hiddenHairline({0, 54.5, width, 0.5});
    shortBottomLine = hiddenHairline({15, 54.5, width - 15, 0.5});
    const auto content = contentView();
    for (const auto& view :
         {std::static_pointer_cast<ui::View>(iconImage), std::static_pointer_cast<ui::View>(nameLabel),
          topLine, longBottomLine, shortBottomLine})
        content->addSubview(view);
}

// Marks for layout so the badges are rebuilt from the new type.
void ContactsTableViewCell::setTypeStr(foundation::Value typeStr) {
    m_typeStr = std::move(typeStr);
    setNeedsLayout();
}

void ContactsTableViewCell::setHasIndex(bool hasIndex) {
    m_hasIndex = hasIndex;
    setNeedsLayout();
}

void ContactsTableViewCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    // A row without a type (an entry row) must not keep the badges of the friend before it.
    setTypeStr({});
}

void ContactsTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto content = contentView();
    // Earlier badges are removed first, or each layout pass would add another set.
    UserTypeView::removeBadges(*content);
    // Badges run leftward from the right edge, 15 points further in when the index bar shows; e.g.
    // width 375 with the index gives x = 332, 309, 286 for three badges, 23 points apart.
    const double right = ui::Screen::main().bounds().width() - 28 - (m_hasIndex ? 15 : 0);
    const auto bits = UserTypeView::typeBits(m_typeStr);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        auto badge = UserTypeView::makeBadge(bits[i]);
        badge->setFrame({right - 23 * static_cast<double>(i), 18, 18, 18});
        badge->setFont(ui::Font::systemFont(12));
        badge->setCornerRadius(5);
        content->addSubview(std::move(badge));
    }
}

} // namespace school
