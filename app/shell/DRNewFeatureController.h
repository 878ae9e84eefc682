#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class PageControl;
}

namespace school {

// The five pages shown on the first launch of a new version, swiped sideways one screen at
// a time, with page dots that give way to the start button on the last page.
class DRNewFeatureController : public ui::ViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate {
public:
    static constexpr int kPageCount = 5;
    static constexpr const char* kReuseIdentifier = "cell";

    // A horizontal flow layout of screen-sized items without spacing.
    DRNewFeatureController();

    void loadView() override;
    void viewDidLoad() override;
    void setUpPageControl();

    std::shared_ptr<ui::CollectionView> collectionView();
    std::shared_ptr<ui::PageControl> control() const { return m_control.lock(); }

    int numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    // The dots follow the page nearest the offset and hide on the last one.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // The pages' pictures follow the screen: "<page>-<class>.png", class 2 to 6.
    static int screenClass(graphics::Size screen);

private:
    std::shared_ptr<ui::CollectionViewFlowLayout> m_layout;
    std::shared_ptr<ui::CollectionView> m_collection;
    std::weak_ptr<ui::PageControl> m_control;
};

} // namespace school
