/*
 * Drives the new-feature pager. The constructor sets a horizontal flow layout one screen per item,
 * and loadView puts the collection view inside a still container. viewDidLoad registers
 * DRNewFeatureCell, turns on paging, sets this controller as data source and delegate, then adds
 * the page dots. cellForItemAtIndexPath picks each page's picture by page number and screen class,
 * and scrollViewDidScroll keeps the dots on the current page.
 */
#include "shell/DRNewFeatureController.h"

#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "shell/DRNewFeatureCell.h"

namespace school {

DRNewFeatureController::DRNewFeatureController()
    : m_layout(std::make_shared<ui::CollectionViewFlowLayout>()) {
    // Items the size of the screen with no line spacing make each page exactly one paging step
    // wide.
    m_layout->itemSize = ui::Screen::main().size();
    m_layout->minimumLineSpacing = 0;
    m_layout->scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
}

void DRNewFeatureController::loadView() {
    // The pages scroll inside a still container: dots added to the scrolling view itself
    // would move away with the first page.
    const graphics::Rect bounds = ui::Screen::main().bounds();
    auto container = ui::View::create(bounds);
    m_collection = std::make_shared<ui::CollectionView>(bounds, m_layout);
    // Follows the container's size changes.
    m_collection->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    container->addSubview(m_collection);
    setView(container);
}

std::shared_ptr<ui::CollectionView> DRNewFeatureController::collectionView() {
    // Reading view() runs loadView when it has not run yet, which sets m_collection.
    if (!m_collection) view();
    return m_collection;
}

void DRNewFeatureController::viewDidLoad() {
    auto collection = collectionView();
    collection->registerClass<DRNewFeatureCell>(kReuseIdentifier);
    collection->setPagingEnabled(true);
    collection->setBounces(false);
    collection->setShowsHorizontalScrollIndicator(false);
    // The collection view's data source and delegate are this same controller, taken as a shared
    // pointer.
    auto self = sharedAs<DRNewFeatureController>();
    collection->setDataSource(self);
    collection->setDelegate(self);
    setUpPageControl();
}

void DRNewFeatureController::setUpPageControl() {
    auto control = ui::PageControl::create();
    control->setNumberOfPages(kPageCount);
    control->setFrame({{0, 0}, control->sizeThatFits({})});
    control->setPageIndicatorTintColor(graphics::Color::lightGray());
    control->setCurrentPageIndicatorTintColor(graphics::Color::white());
    const graphics::Rect bounds = view()->bounds();
    // The dots sit centred 30 points above the container's bottom, in the still container rather
    // than the scrolling view.
    control->setCenter({bounds.width() * 0.5, bounds.height() - 30});
    m_control = control;
    view()->addSubview(control);
}

int DRNewFeatureController::numberOfSectionsInCollectionView(ui::CollectionView&) {
    return 1;
}

int DRNewFeatureController::numberOfItemsInSection(ui::CollectionView&, int) {
    return kPageCount;
}

std::shared_ptr<ui::CollectionViewCell>
DRNewFeatureController::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                               const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<DRNewFeatureCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kReuseIdentifier, indexPath));
    // A cell of another type yields null.
    if (!cell) return nullptr;
    const int screen = screenClass(ui::Screen::main().size());
    // Pages are numbered from 1, e.g. item 0 on a 375 by 667 screen loads "1-4.png".
    cell->setImage(graphics::Image::named(foundation::format("%d-%d.png", indexPath.item() + 1, screen)));
    cell->setIndexPath(indexPath, kPageCount);
    return cell;
}

void DRNewFeatureController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Rounds to the nearest page: offset 560 over width 375 gives 1.49 plus 0.5, page 1; offset
    // 570 gives 2.02, page 2.
    const int page = static_cast<int>(scrollView.contentOffset().x / scrollView.bounds().width() + 0.5);
    auto control = m_control.lock();
    if (!control) return;
    // The dots vanish on the last page, where the start button shows.
    control->setAlpha(page == kPageCount - 1 ? 0 : 1);
    control->setCurrentPage(page);
}

int DRNewFeatureController::screenClass(graphics::Size screen) {
    // Follows DRNewFeatureCell's classes but adds a sixth: 768 by 1024 passes none of the first
    // four tests and gets 6.
    if (screen.width < 500 && screen.height < 500) return 2;
    if (screen.height > 500 && screen.height < 600) return 3;
    if (screen.height < 700) return 4;
    if (screen.height > 700 && screen.height < 1000) return 5;
    return 6;
}

} // namespace school
