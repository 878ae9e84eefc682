/*
 * Shows the apps tab with its tiles in the draggable home grid. loadAppDataFromDB rebuilds the
 * grid models from the NewApp rows, makes the grid in the content view the first time the table
 * has an app, and then asks for whatever is still owed. viewDidLayoutSubviews stretches the grid
 * from the banner's bottom to the screen's bottom. An answered apps list is merged into the table
 * rather than replacing it, and a tile's address goes to openApp.
 */
#include "apps/newAppViewController.h"

#include "apps/NewAppTable.h"
#include "apps/SDHomeGridView.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/Screen.h"

namespace school {

newAppViewController::newAppViewController() = default;
newAppViewController::~newAppViewController() = default;

void newAppViewController::loadAppDataFromDB() {
    m_appsArray.clear();
    for (const foundation::Value& row : NewAppTable::rows()) {
        // Each row is copied and also given its icon under the key imageResString before it
        // becomes a grid model.
        foundation::Value dict = row;
        dict.set("imageResString", row["icon"]);
        m_appsArray.push_back(SDHomeGridItemModel::initWithDict(dict));
    }
    // With an empty table, or before the content view exists, no grid is made, but the requests
    // below still run.
    if (!m_appsArray.empty() && contentView()) {
        // m_mainView is weak, so lock gives null before the first grid is made or after it is
        // gone, and a new grid is then built.
        auto grid = m_mainView.lock();
        if (!grid) {
            grid = std::make_shared<SDHomeGridView>();
            grid->setShowsVerticalScrollIndicator(false);
            grid->setGridViewDelegate(sharedAs<newAppViewController>());
            contentView()->addSubview(grid);
            m_mainView = grid;
            // Lets viewDidLayoutSubviews size the new grid.
            view()->setNeedsLayout();
        }
        // A new list shows at once, unless a tile is being dragged: that drag's order wins.
        if (!grid->longPressedID()) grid->setGridModelsArray(m_appsArray);
    }
    requestWhatIsOwed();
}

void newAppViewController::viewDidLayoutSubviews() {
    appViewController::viewDidLayoutSubviews();
    auto grid = m_mainView.lock();
    if (!grid || !bannerView() || !contentView()) return;
    const ui::Size screen = ui::Screen::main().size();
    const double top = bannerView()->frame().maxY();
    // The screen's bottom in content coordinates. For example, with a screen 667 high, content y
    // 64 and banner maxY 150, the grid is 603 − 150 = 453 high.
    const double bottomInContent = screen.height - contentView()->frame().y();
    grid->setFrame({0, top, screen.width, bottomInContent - top});
}

bool newAppViewController::storeAnsweredApps(const foundation::Array& apps) {
    return NewAppTable::mergeAll(apps);
}

void newAppViewController::homeGrideViewSelectItemAtUrl(SDHomeGridView&, const std::string& url) {
    openApp(url);
}

} // namespace school
