/*
 * Declares a scrolling grid of items and the two interfaces it asks. The data source gives section
 * and item counts and one cell per index path; the delegate may size items, see cells before
 * display and learn of selections. Cells come either from makers registered per reuse identifier
 * or from the pool. The data source and the delegate are held only weakly, so their owner must
 * keep them alive, and installing either one calls reloadData.
 */
#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ReusableCellPool.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView& /*collectionView*/) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    // Take the cell from dequeueReusableCellWithReuseIdentifier.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& collectionView,
                                                                       const IndexPath& indexPath) = 0;
};

// Derives from ScrollViewDelegate so that setDelegate can install the same object as the scroll
// view's delegate.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // The flow layout's item size when nothing is answered.
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView& /*collectionView*/,
                                                       const IndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    virtual void willDisplayCell(CollectionView& /*collectionView*/, CollectionViewCell& /*cell*/,
                                 const IndexPath& /*indexPath*/) {}
    virtual void didSelectItemAtIndexPath(CollectionView& /*collectionView*/,
                                          const IndexPath& /*indexPath*/) {}
};

enum class CollectionViewScrollPosition {
    None,
    Top,
    CenteredVertically,
    Bottom,
    Left,
    CenteredHorizontally,
    Right
};

// Items laid out by a flow layout; like the table, only visible items have cells, which
// come from registered makers and go back to a pool by reuse identifier.
class CollectionView : public ScrollView {
public:
    using CellMaker = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    ~CollectionView() override;

    // A shared pointer is returned, so changing the layout's fields affects every view that holds
    // the same layout.
    std::shared_ptr<CollectionViewFlowLayout> collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout);

    void registerCell(const std::string& identifier, CellMaker maker);
    // T must derive from CollectionViewCell and have a default constructor, because each call of
    // the maker builds a new T that way.
    template <class T> void registerClass(const std::string& identifier) {
        registerCell(identifier, [] { return std::make_shared<T>(); });
    }
    // A pooled cell (prepared for reuse) or a new one; null for an identifier never registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const IndexPath& indexPath);

    // If the object does not implement CollectionViewDataSource, the cast gives an empty pointer
    // and the view is left with no data source; the reload still runs.
    template <class T> void setDataSource(const std::shared_ptr<T>& dataSource) {
        m_dataSource = std::dynamic_pointer_cast<CollectionViewDataSource>(dataSource);
        reloadData();
    }
    // Empty once the owner has released the data source.
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    // An object that is only a ScrollViewDelegate still becomes the scroll delegate while the
    // collection delegate is emptied. An object that is neither sets both to empty.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        auto d = std::dynamic_pointer_cast<CollectionViewDelegate>(delegate);
        m_delegate = d;
        if (d) {
            setScrollDelegate(d);
        } else {
            setScrollDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(delegate));
        }
        reloadData();
    }
    std::shared_ptr<CollectionViewDelegate> delegate() const { return m_delegate.lock(); }

    void reloadData();
    int numberOfSections();
    int numberOfItemsInSection(int section);
    Rect frameForItemAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& path);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    void scrollToItemAtIndexPath(const IndexPath& path, CollectionViewScrollPosition position, bool animated);
    // What a tap on an item does.
    void tapItemAtIndexPath(const IndexPath& path);

    std::string className() const override { return "CollectionView"; }
    void layoutSubviews() override;
    void touchesEnded(const Touches& touches) override;

protected:
    // An offset change only marks the view for layout, so the work waits for the next
    // layoutSubviews pass instead of running inside each scroll step.
    void contentOffsetDidChange() override { setNeedsLayout(); }
    void boundsSizeDidChange(Size oldSize) override;

private:
    void ensureLayout();
    void loadGeometry();
    void updateVisibleCells();
    bool isValid(const IndexPath& path) const;

    std::shared_ptr<CollectionViewFlowLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;
    std::map<std::string, CellMaker> m_makers;
    ReusableCellPool<CollectionViewCell> m_pool;
    // Being a std::map keyed by IndexPath, this needs IndexPath to be ordered by operator<, and
    // iterating it visits cells in that order.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visible;
    std::vector<std::vector<Rect>> m_frames;
    bool m_needsReload = true;
    bool m_updatingCells = false;
};

} // namespace ui
