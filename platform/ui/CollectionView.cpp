/*
 * Shows the items of a data source in frames computed by a flow layout, and makes views only for
 * the items whose frames meet the bounds. Geometry is recomputed lazily: reloadData or a size
 * change sets m_needsReload, and every query method first calls ensureLayout. ensureLayout reloads
 * the geometry if needed, then brings the visible cells up to date. Cells leaving view go into a
 * pool keyed by reuse identifier, and dequeue draws from it before it builds new cells with a
 * registered maker. A tap that did not scroll is mapped to the enclosing cell and passed to the
 * delegate.
 */
#include "platform/ui/CollectionView.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace ui {

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), m_layout(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout) {
    // A null layout keeps the current one, but the data is reloaded anyway.
    if (layout) m_layout = std::move(layout);
    reloadData();
}

void CollectionView::registerCell(const std::string& identifier, CellMaker maker) {
    m_makers[identifier] = std::move(maker);
}

std::shared_ptr<CollectionViewCell>
CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                       const IndexPath& /*path*/) {
    // Pooled cells come back first. Only newly made cells get their reuse identifier set here, and
    // an unregistered identifier yields null.
    if (auto cell = m_pool.take(identifier)) return cell;
    auto maker = m_makers.find(identifier);
    if (maker == m_makers.end()) {
        core::Log::line("Warning: no cell registered for the reuse identifier " + identifier);
        return nullptr;
    }
    auto cell = maker->second();
    if (cell) cell->m_reuseIdentifier = identifier;
    return cell;
}

void CollectionView::reloadData() {
    // Every visible cell goes back to the pool. The frames are recomputed only at the next
    // ensureLayout.
    for (auto& [path, cell] : m_visible) {
        cell->removeFromSuperview();
        m_pool.put(cell);
    }
    m_visible.clear();
    m_needsReload = true;
    setNeedsLayout();
}

void CollectionView::loadGeometry() {
    auto source = dataSource();
    auto delegate = this->delegate();
    std::vector<int> counts;
    // Negative counts from the data source are treated as 0.
    const int sections = source ? std::max(0, source->numberOfSectionsInCollectionView(*this)) : 0;
    for (int s = 0; s < sections; ++s)
        counts.push_back(std::max(0, source->numberOfItemsInSection(*this, s)));
    std::function<Size(int, int)> sizeFor;
    if (delegate) {
        // With a delegate, each item's size is the delegate's answer or the layout's itemSize.
        // Without one, sizeFor stays empty and the layout sizes items itself.
        sizeFor = [this, delegate](int s, int i) {
            return delegate->sizeForItemAtIndexPath(*this, {s, i}).value_or(m_layout->itemSize);
        };
    }
    auto result = m_layout->layout(bounds().size, counts, sizeFor);
    m_frames = std::move(result.frames);
    setContentSize(result.contentSize);
}

void CollectionView::ensureLayout() {
    if (m_needsReload) {
        m_needsReload = false;
        loadGeometry();
    }
    // The guard stops re-entry, since updateVisibleCells calls into the data source and delegate,
    // which may query this view again.
    if (m_updatingCells) return;
    m_updatingCells = true;
    updateVisibleCells();
    m_updatingCells = false;
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    ensureLayout();
}

void CollectionView::boundsSizeDidChange(Size oldSize) {
    ScrollView::boundsSizeDidChange(oldSize);
    // Only marks the geometry stale; it is recomputed at the next layout or query.
    m_needsReload = true;
}

void CollectionView::updateVisibleCells() {
    const Rect visible = bounds();
    // wanted is filled section by section, row by row. binary_search below relies on that order
    // matching IndexPath's ordering.
    std::vector<IndexPath> wanted;
    for (int s = 0; s < int(m_frames.size()); ++s) {
        for (int i = 0; i < int(m_frames[s].size()); ++i) {
            if (m_frames[s][i].intersects(visible)) wanted.push_back({s, i});
        }
    }
    // Cells no longer wanted are recycled. Those still wanted stay and only get their frames
    // refreshed.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        it = m_visible.erase(it);
        cell->removeFromSuperview();
        m_pool.put(cell);
    }
    auto source = dataSource();
    auto delegate = this->delegate();
    for (const IndexPath& path : wanted) {
        auto found = m_visible.find(path);
        if (found != m_visible.end()) {
            found->second->setFrame(m_frames[path.section][path.row]);
            continue;
        }
        // With no data source, nothing is shown; a null cell is logged and its slot stays empty.
        auto cell = source ? source->cellForItemAtIndexPath(*this, path) : nullptr;
        if (!cell) {
            core::Log::line("Warning: the collection's data source gave no cell for item " + path.describe());
            continue;
        }
        cell->setFrame(m_frames[path.section][path.row]);
        // Cells lie beneath what the screen adds to the view itself (page dots, overlays).
        if (cell->superview() != this) insertSubview(cell, 0);
        m_visible[path] = cell;
        // willDisplayCell fires only for cells newly placed in this pass.
        if (delegate) delegate->willDisplayCell(*this, *cell, path);
    }
}

bool CollectionView::isValid(const IndexPath& path) const {
    return path.section >= 0 && path.section < int(m_frames.size()) && path.row >= 0 &&
           path.row < int(m_frames[path.section].size());
}

int CollectionView::numberOfSections() {
    ensureLayout();
    return int(m_frames.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    ensureLayout();
    return section >= 0 && section < int(m_frames.size()) ? int(m_frames[section].size()) : 0;
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& path) {
    ensureLayout();
    return isValid(path) ? m_frames[path.section][path.row] : Rect{};
}

// A linear scan returns the first item, in section then row order, whose frame contains the point.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    ensureLayout();
    for (int s = 0; s < int(m_frames.size()); ++s) {
        for (int i = 0; i < int(m_frames[s].size()); ++i) {
            if (m_frames[s][i].contains(point)) return IndexPath{s, i};
        }
    }
    return std::nullopt;
}

// Only visible cells are searched, and no layout is forced.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
    for (auto& [path, c] : m_visible) {
        if (c.get() == &cell) return path;
    }
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& path) {
    ensureLayout();
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    ensureLayout();
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (auto& [path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    ensureLayout();
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& path, CollectionViewScrollPosition position,
                                             bool animated) {
    ensureLayout();
    if (!isValid(path)) {
        core::Log::line("Warning: scrolling a collection to an item it does not have " + path.describe());
        return;
    }
    const Rect item = m_frames[path.section][path.row];
    const Rect b = bounds();
    // Starting from the current origin keeps the axis that the position does not mention.
    Point offset = b.origin;
    switch (position) {
    case CollectionViewScrollPosition::Top:
        offset.y = item.minY();
        break;
    case CollectionViewScrollPosition::CenteredVertically:
        offset.y = item.midY() - b.height() / 2;
        break;
    case CollectionViewScrollPosition::Bottom:
        offset.y = item.maxY() - b.height();
        break;
    case CollectionViewScrollPosition::Left:
        offset.x = item.minX();
        break;
    case CollectionViewScrollPosition::CenteredHorizontally:
        offset.x = item.midX() - b.width() / 2;
        break;
    case CollectionViewScrollPosition::Right:
        offset.x = item.maxX() - b.width();
        break;
    case CollectionViewScrollPosition::None:
        scrollRectToVisible(item, animated);
        return;
    }
    // Clamping keeps the offset within the content. Example: Bottom on the first item of a long
    // list gives a negative y, which is raised to the minimum offset.
    const Point lo = minContentOffset(), hi = maxContentOffset();
    offset.x = std::clamp(offset.x, lo.x, hi.x);
    offset.y = std::clamp(offset.y, lo.y, hi.y);
    setContentOffset(offset, animated);
}

void CollectionView::tapItemAtIndexPath(const IndexPath& path) {
    ensureLayout();
    if (!isValid(path)) return;
    // The strong reference keeps the view alive while the delegate runs, even if the delegate
    // releases it.
    auto keepAlive = weak_from_this().lock();
    if (auto delegate = this->delegate()) delegate->didSelectItemAtIndexPath(*this, path);
}

void CollectionView::touchesEnded(const Touches& touches) {
    // The state is read before the base call, which ends the touch and may reset it.
    const bool scrolled = touchIsScrolling();
    ScrollView::touchesEnded(touches);
    if (scrolled || touches.empty()) return;
    // The walk climbs from the touched view to the nearest cell and stops at this view. Only the
    // first touch counts.
    for (View* v = touches.front().view.lock().get(); v && v != this; v = v->superview()) {
        if (auto* cell = dynamic_cast<CollectionViewCell*>(v)) {
            if (auto path = indexPathForCell(*cell)) tapItemAtIndexPath(*path);
            return;
        }
    }
}

} // namespace ui
