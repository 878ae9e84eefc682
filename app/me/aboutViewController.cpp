/*
 * Builds the about page: an icon and a version label at fixed frames near the top, then a
 * two-section table that acts as its own data source and delegate. Section 0 lists the names in
 * m_cellNames. A tap on row 0 pushes the feedback form. A tap on row 1 dials the configured
 * hot-line through makePhoneCall. All frames are laid out against the view's width when the view
 * loads.
 */
#include "me/aboutViewController.h"

#include "common/session/AppConfig.h"
#include "common/widgets/AccountLook.h"
#include "me/reportViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"

namespace school {

void aboutViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("关于");
    view()->setBackgroundColor(AccountLook::background());
    // The order of these names matters: cellForRowAtIndexPath and didSelectRowAtIndexPath branch
    // on row 0 being the feedback row and row 1 being the hot-line row.
    m_cellNames = {"反馈", "客服热线"};
    const double width = view()->bounds().width();

    auto icon = std::make_shared<ui::ImageView>(ui::Rect{(width - 120) / 2, 80, 120, 120});
    icon->setImage(graphics::Image::named("aboutIcon.png"));
    view()->addSubview(icon);

    auto version = ui::Label::create({(width - 200) / 2, 220, 200, 20});
    // The text is "v" followed by the main bundle's short version string, so a bundle version 2.1
    // shows as "v2.1".
    version->setText(foundation::format(
        "v%@", foundation::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString")));
    version->setTextAlignment(ui::TextAlignment::Center);
    version->setBackgroundColor(ui::Color::clear());
    view()->addSubview(version);

    // The frame height is fixed at 98 and scrolling is off, so any row that falls below that frame
    // cannot be reached.
    m_table = std::make_shared<ui::TableView>(ui::Rect{0, 250, width, 98}, ui::TableViewStyle::Plain);
    m_table->setScrollEnabled(false);
    auto self = sharedAs<aboutViewController>();
    m_table->setDelegate(self);
    m_table->setDataSource(self);
    view()->addSubview(m_table);
}

int aboutViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Section 1 never has rows; it only adds one more 1-point header below section 0.
    return 2;
}

int aboutViewController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == 0 ? static_cast<int>(m_cellNames.size()) : 0;
}

std::optional<double> aboutViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                   const ui::IndexPath& indexPath) {
    // Section 1 has no rows, so returning nullopt there just leaves the table's default height.
    if (indexPath.section == 0) return AccountLook::kRowHeight;
    return std::nullopt;
}

std::optional<double> aboutViewController::heightForHeaderInSection(ui::TableView&, int) {
    return 1.0;
}

std::shared_ptr<ui::View> aboutViewController::viewForHeaderInSection(ui::TableView&, int) {
    // Every section header is a 1-point strip in the page background colour, spanning the screen
    // width, which separates the rows from whatever sits above them.
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, ui::Screen::main().size().width, 1});
    header->setBackgroundColor(AccountLook::background());
    return header;
}

std::shared_ptr<ui::TableViewCell>
aboutViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->textLabel()->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    // A row index past the name list gets a bare cell with the title font but no text, instead of
    // an out-of-range read.
    if (indexPath.row >= static_cast<int>(m_cellNames.size())) return cell;
    cell->textLabel()->setText(m_cellNames[indexPath.row]);
    const double width = ui::Screen::main().size().width;
    // The feedback row gets a disclosure arrow and a hairline along its top. The hot-line row
    // shows the number in blue on the right and a hairline half a point above its bottom edge.
    // Together the two lines enclose both rows.
    if (indexPath.row == 0) {
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        AccountLook::addHairline(*cell->contentView(), 0, width);
    } else {
        cell->detailTextLabel()->setText(AppConfig::serviceHotline());
        cell->detailTextLabel()->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
        cell->detailTextLabel()->setTextColor(ui::Color::rgb(20, 150, 241));
        AccountLook::addHairline(*cell->contentView(), AccountLook::kRowHeight - 0.5, width);
    }
    return cell;
}

void aboutViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0 && indexPath.row == 0) {
        if (auto nav = navigationController())
            nav->pushViewController(std::make_shared<reportViewController>(), true);
    } else if (indexPath.section == 0 && indexPath.row == 1) {
        makePhoneCall(AppConfig::serviceHotline());
    }
    // The row is deselected after either action, so its highlight is gone when the user comes back
    // from the feedback form or the dial prompt.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void aboutViewController::makePhoneCall(const std::string& number) {
    // A new web view is added on each call and none is removed here, so repeated taps add more of
    // them.
    auto web = ui::WebView::create();
    view()->addSubview(web);
    web->loadRequest(foundation::format("tel://%@", number));
}

} // namespace school
