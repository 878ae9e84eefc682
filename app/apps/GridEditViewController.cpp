/*
 * Builds the edit screen from the stored NewApp rows. Each row becomes one square grid item with a
 * picture button, and the grid view below the top bars lays them out with this controller as its
 * delegate. The rows are read once, when the view loads, so a later change to the table only shows
 * the next time the screen is built.
 */
#include "apps/GridEditViewController.h"

#include "apps/NewAppTable.h"
#include "apps/ZRKScrollGridEditView.h"
#include "apps/ZRKScrollGridItem.h"
#include "apps/appViewController.h"
#include "common/storage/DataPacker.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace school {

namespace {

// Status bar and navigation bar above the grid.
constexpr double kGridEditTopBars = 64;

} // namespace

void GridEditViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navigationItem()->setTitle(kTitle);
    view()->setBackgroundColor(ui::Color::white());
    const ui::Size screen = ui::Screen::main().size();
    // The tiles fill the screen width exactly: on a 375-point-wide iPhone each side is 375 / 4 =
    // 93.75 points, and elsewhere the width is split five ways.
    const std::int64_t columns = DataPacker::isiPhone() ? 4 : 5;
    const double side = screen.width / static_cast<double>(columns);

    std::vector<std::shared_ptr<ZRKScrollGridItem>> items;
    for (const foundation::Value& row : NewAppTable::rows()) {
        // The title comes from the row's name, the item's id from appId and the address from
        // openUrl. rows() gives every column as text, so a missing column arrives here as an empty
        // text.
        auto item =
            ZRKScrollGridItem::itemWithTitle(row["name"].stringValue(), row["appId"].stringValue(), nullptr,
                                             {side, side}, 0, true, true, row["openUrl"].stringValue());
        item->imageURL = row["icon"].stringValue();
        item->titleColor = ui::Color::darkGray();
        // The picture in the cell's upper middle, clear of the title over the lower edge.
        auto icon = appViewController::tileButton(item->imageURL,
                                                  {side * 0.12, side * 0.28, side * 0.4, side * 0.28}, side);
        item->customButton = icon;
        items.push_back(std::move(item));
    }
    // The grid starts 64 points down and loses the same 64 points of height, so its bottom meets
    // the bottom of the screen.
    m_gridView = std::make_shared<ZRKScrollGridEditView>(
        ui::Rect{0, kGridEditTopBars, screen.width, screen.height - kGridEditTopBars});
    m_gridView->setNumberHorizontal(columns);
    m_gridView->setItemSize({side, side});
    m_gridView->setItems(std::move(items));
    m_gridView->setDelegate(sharedAs<GridEditViewController>());
    view()->addSubview(m_gridView);
}

} // namespace school
