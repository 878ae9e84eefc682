/*
 * Supplies a chat-group table's rows from its own group list, one row per record in a single
 * section. initWithFrame makes the table its own data source, so it must be made through that
 * factory. Each row reuses a cell when one is free: the views tagged by an earlier use are taken
 * off, then a badge, a picture and the group name are set. Only groups whose type is not a single
 * role fetch a picture from the file server; the rest keep the placeholder.
 */
#include "contacts/groupTableView.h"

#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "common/widgets/UserTypeView.h"
#include "common/widgets/ViewHelpers.h"
#include "platform/foundation/Format.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace school {

using foundation::Value;

groupTableView::groupTableView(Token, const ui::Rect& frame) : ui::TableView(frame) {
    ViewHelpers::cleanClear(*this);
}

std::shared_ptr<groupTableView> groupTableView::initWithFrame(const ui::Rect& frame) {
    auto table = std::make_shared<groupTableView>(Token{}, frame);
    // The table must already be held by a shared pointer before it can hand itself over as data
    // source, which is why construction goes through this factory and the Token.
    table->setDataSource(table);
    return table;
}

// The section is ignored: the row count is simply the list's size.
int groupTableView::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_groupList.size());
}

std::shared_ptr<ui::TableViewCell> groupTableView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A reused cell still carries the last row's badge; without this removal badges would pile up.
    // The separator line is untagged and survives, since it is added only when the cell is new.
    if (cell) {
        // auto deduces a value here, so the loop walks its own list while views leave the content
        // view.
        const auto subviews = cell->contentView()->subviews();
        for (const auto& view : subviews)
            if (view->tag() == kBadgeTag || view->tag() == kOtherTag) view->removeFromSuperview();
    } else {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
        // A half-point separator starting 15 points in, added once per new cell.
        auto line = ui::View::create({15, 43, 305, 0.5});
        line->setBackgroundColor(ui::Color::rgb(200, 199, 204));
        cell->contentView()->addSubview(line);
    }
    const Value& group = m_groupList[indexPath.row];

    // Only a single role draws a badge; any other type leaves an empty, clear label.
    const int type = group["type"].intValue();
    // Example: type 2 passes 2 to makeBadge; type 3 passes 0.
    const bool singleRole = type == 1 || type == 2 || type == 4;
    auto badge = UserTypeView::makeBadge(singleRole ? type : 0);
    badge->setFrame({280, 15, 18, 18});
    badge->setFont(ui::Font::systemFont(14));
    badge->setCornerRadius(3);
    cell->contentView()->addSubview(badge);

    const auto placeholder = graphics::Image::named("bg_chat_group.png");
    // Through the downloader first: the cell may still wait for the picture of its last row.
    ImageDownloader::shared().setImage(cell->imageView(), std::string());
    ViewHelpers::cellImage(*cell, placeholder, {30, 30});
    // Single-role groups always keep the placeholder, even when they have an "icon" key.
    if (!singleRole && !group["icon"].isNil()) {
        // A weak handle, so a cell gone before the picture arrives is not kept alive; when it is
        // still there the image is set back to 30 by 30.
        std::weak_ptr<ui::TableViewCell> weakCell = cell;
        ImageDownloader::shared().setImage(
            cell->imageView(), foundation::format("%@%@", AppConfig::fileServer(), group["icon"].describe()),
            placeholder, {}, [weakCell](const ImageLoadResult&) {
                if (auto c = weakCell.lock()) ViewHelpers::cellImageSize(*c, {30, 30});
            });
    }

    auto title = cell->textLabel();
    title->setText(group["name"].stringValue());
    title->setBackgroundColor(ui::Color::clear());
    title->setFont(ui::Font::systemFont(18));
    return cell;
}

} // namespace school
