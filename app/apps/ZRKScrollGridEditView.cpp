/*
 * Implements the grid's edit mode on top of the plain scrolling grid, keeping cells, items and
 * gesture recognizers in step while cells are deleted and dragged. A long press on a cell calls
 * didPressedLong, which puts every cell into edit mode and installs a tap recognizer. When
 * dragging is allowed it also installs a pan recognizer whose touch filter picks a cell up. didPan
 * then moves the held cell, reorders cells and items through changeGridIndexWithItem, and arms a
 * one-shot timer that scrolls by steps near an edge. Deletions go through removeCell, which
 * recentres later cells and tops the last row up with empty filler cells; the delegate hears of
 * moves and removals once their animations end.
 */
#include "apps/ZRKScrollGridEditView.h"

#include "apps/ZRKScorllGridEditItemView.h"
#include "apps/ZRKScrollGridItem.h"
#include "common/storage/DataPacker.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace school {

ZRKScrollGridEditView::ZRKScrollGridEditView(const ui::Rect& frame) : ZRKScrollGridView(frame) {}

// A pending delayed scroll is cancelled so its callback does not run for a grid being destroyed.
ZRKScrollGridEditView::~ZRKScrollGridEditView() {
    if (m_timerOfDelayScorll) m_timerOfDelayScorll->invalidate();
}

std::shared_ptr<ZRKGridEditViewDelegate> ZRKScrollGridEditView::delegate() const {
    // The delegate is stored as the scroll-view delegate; a scroll delegate of another type yields
    // null here, so every delegate call is then skipped.
    return std::dynamic_pointer_cast<ZRKGridEditViewDelegate>(scrollDelegate());
}

bool ZRKScrollGridEditView::hasDelayScroll() const {
    // True from scheduling until scrollDidDelayScroll or cancelDelayScroll resets the timer.
    return m_timerOfDelayScorll && m_timerOfDelayScorll->isValid();
}

std::vector<std::shared_ptr<ZRKScorllGridEditItemView>> ZRKScrollGridEditView::editItemViews() const {
    std::vector<std::shared_ptr<ZRKScorllGridEditItemView>> out;
    if (!arrayOfItemViews()) return out;
    // Cells of another type are skipped, so the result can be shorter than the cell list.
    for (const auto& cell : *arrayOfItemViews())
        if (auto edit = std::dynamic_pointer_cast<ZRKScorllGridEditItemView>(cell)) out.push_back(edit);
    return out;
}

std::shared_ptr<ZRKScorllGridEditItemView> ZRKScrollGridEditView::cellAt(std::size_t position) const {
    // Gives null before the first layout and for any position past the last cell.
    if (!arrayOfItemViews() || position >= arrayOfItemViews()->size()) return nullptr;
    return std::dynamic_pointer_cast<ZRKScorllGridEditItemView>((*arrayOfItemViews())[position]);
}

ui::Rect ZRKScrollGridEditView::slotRect(std::int64_t index) const {
    // pointInGridWithIndex gives the slot's centre, and the rect puts the item size around it:
    // centre (60, 40) with size 80×80 gives (20, 0, 80, 80).
    const ui::Point c = pointInGridWithIndex(index);
    const ui::Size s = itemSize();
    return {c.x - s.width / 2, c.y - s.height / 2, s.width, s.height};
}

// --- Cells

void ZRKScrollGridEditView::attachLongPress(ZRKScorllGridEditItemView& cell) {
    // The recognizer is made once per cell and kept on it, so leaving edit mode adds the same
    // object again instead of stacking new ones.
    if (!cell.longPressGestureRecognizer()) {
        auto press = std::make_shared<ui::LongPressGestureRecognizer>();
        // The grid owns its cells and their recognizers: the action never outlives it.
        press->addTarget(weak_from_this(), [this](ui::GestureRecognizer& r) { didPressedLong(r); });
        cell.setLongPressGestureRecognizer(std::move(press));
    }
    cell.addGestureRecognizer(cell.longPressGestureRecognizer());
}

std::shared_ptr<ZRKScorllGridEditItemView>
ZRKScrollGridEditView::makeCell(const std::shared_ptr<ZRKScrollGridItem>& item, ui::Size size) {
    auto cell = std::make_shared<ZRKScorllGridEditItemView>(item);
    cell->setFrame({0, 0, size.width, size.height});
    attachLongPress(*cell);
    return cell;
}

std::size_t ZRKScrollGridEditView::wholeRows(std::size_t cells) {
    const std::size_t perRow = DataPacker::isiPhone() ? 4 : 5;
    // Rounds up to a multiple of the row length: 6 cells on a phone give (6+3)/4*4 = 8, 10 on a
    // tablet give 10, and 0 gives 0.
    return (cells + perRow - 1) / perRow * perRow;
}

std::shared_ptr<ZRKScorllGridEditItemView>
ZRKScrollGridEditView::makeBorderedCell(const std::shared_ptr<ZRKScrollGridItem>& item, double side) {
    auto cell = makeCell(item, {side, side});
    const ui::Color border = ui::Color::rgb(236, 236, 236);
    // Four 0.5-point lines along the cell's top, bottom, left and right edges, all in one border
    // colour.
    for (const ui::Rect& line : {ui::Rect{0, 0.1, side, 0.5}, ui::Rect{0, side - 0.1, side, 0.5},
                                 ui::Rect{0, 0, 0.5, side}, ui::Rect{side, 0, 0.5, side}}) {
        auto edge = ui::View::create(line);
        edge->setBackgroundColor(border);
        cell->addSubview(edge);
    }
    return cell;
}

void ZRKScrollGridEditView::loadItemViews() {
    const std::size_t n = items().size();
    // Whole rows: the empty cells keep the borders of the last row closed.
    const std::size_t count = wholeRows(n);
    // The list is created empty on the first load; when it already exists, the new cells are
    // appended after whatever it holds.
    if (!arrayOfItemViews()) {
        std::vector<std::shared_ptr<ZRKScrollGridItemView>> cells;
        cells.reserve(count);
        setItemViews(std::move(cells));
    }
    const double side = itemSize().width;
    // Slots past the item count get fresh empty items, which makes them fillers because isFiller
    // finds their item in no list.
    for (std::size_t i = 0; i < count; ++i)
        itemViews().push_back(
            makeBorderedCell(i < n ? items()[i] : std::make_shared<ZRKScrollGridItem>(), side));
}

bool ZRKScrollGridEditView::isFiller(const ZRKScrollGridItemView& cell) const {
    const auto& list = items();
    // Compares shared pointers by identity: a filler's freshly made item is never in items(),
    // while a real cell's item is until it is removed.
    return std::find(list.begin(), list.end(), cell.item()) == list.end();
}

void ZRKScrollGridEditView::fillLastRow() {
    auto& cells = itemViews();
    // Counts the cells that still show a real item, and the filler count follows from rounding
    // that up to whole rows: 5 real cells on a phone need 8 cells, so 3 fillers.
    const auto shown = static_cast<std::size_t>(
        std::count_if(cells.begin(), cells.end(), [this](const auto& cell) { return !isFiller(*cell); }));
    const std::size_t count = wholeRows(shown);
    // The empty cells stand last: those past the last row that holds an item go with it.
    while (cells.size() > count && isFiller(*cells.back())) {
        cells.back()->removeFromSuperview();
        cells.pop_back();
    }
    std::weak_ptr<ZRKScrollGridEditView> weak = std::static_pointer_cast<ZRKScrollGridEditView>(shared());
    // Missing fillers are appended at the end, placed straight at their slot, and given the
    // edit-mode wiring when edit mode is on, so they match the other cells.
    while (cells.size() < count) {
        auto filler = makeBorderedCell(std::make_shared<ZRKScrollGridItem>(), itemSize().width);
        const auto index = static_cast<std::int64_t>(cells.size());
        filler->setIndex(index);
        filler->setCenter(pointInGridWithIndex(index));
        if (m_isEditing) enterEditing(*filler, weak);
        cells.push_back(filler);
        addSubview(filler);
    }
}

void ZRKScrollGridEditView::draw(graphics::Painter& painter) const {
    ui::ScrollView::draw(painter);
}

void ZRKScrollGridEditView::recentreFrom(std::size_t position, double slide) {
    if (!arrayOfItemViews()) return;
    auto& cells = itemViews();
    // Indices must equal list positions for slots and drag hit-testing to agree, so every cell
    // from position onwards is renumbered, not only the ones that moved.
    for (std::size_t k = position; k < cells.size(); ++k) {
        cells[k]->setIndex(static_cast<std::int64_t>(k));
        slideToSlot(*cells[k], slide);
    }
}

void ZRKScrollGridEditView::slideToSlot(ZRKScrollGridItemView& cell, double duration) const {
    const ui::Rect frame = cell.frame();
    const ui::Point centre = pointInGridWithIndex(cell.index());
    // Offsets the frame by the distance between the slot centre and the current centre, so the
    // cell keeps whatever size it has.
    cell.slideToFrame(frame.offsetBy(centre.x - frame.midX(), centre.y - frame.midY()), duration);
}

// --- Changing the items

void ZRKScrollGridEditView::addItem(const std::shared_ptr<ZRKScrollGridItem>& item) {
    if (!item) return;
    addItems({item});
}

void ZRKScrollGridEditView::addItems(const std::vector<std::shared_ptr<ZRKScrollGridItem>>& added) {
    for (const auto& item : added) {
        // Null items are skipped without touching the items or the cells.
        if (!item) continue;
        mutableItems().push_back(item);
        // Before the first layout the cells are built from the items then.
        if (!arrayOfItemViews()) continue;
        auto cell = makeCell(item, itemSize());
        itemViews().push_back(cell);
        // The index is the cell's list position, which keeps index and position equal.
        const auto index = static_cast<std::int64_t>(itemViews().size()) - 1;
        cell->setIndex(index);
        cell->setCenter(pointInGridWithIndex(index));
        addSubview(cell);
    }
    // Content size is recomputed even when nothing was added.
    autoContentSize();
}

bool ZRKScrollGridEditView::insertItem(const std::shared_ptr<ZRKScrollGridItem>& item, std::int64_t index) {
    // A null item is refused after still refreshing the content size, as the out-of-range case
    // does.
    if (!item) {
        autoContentSize();
        return false;
    }
    return insertItems({item}, index);
}

bool ZRKScrollGridEditView::insertItems(const std::vector<std::shared_ptr<ZRKScrollGridItem>>& inserted,
                                        std::int64_t index) {
    const auto itemCount = static_cast<std::int64_t>(items().size());
    // With 5 items and 8 cells, index 5 is allowed and index 6 is refused; before the first layout
    // only the item count limits it.
    const auto cellCount = arrayOfItemViews() ? static_cast<std::int64_t>(arrayOfItemViews()->size()) : 0;
    // A position past either list would leave the items and their cells out of step.
    if (index < 0 || index > itemCount || (arrayOfItemViews() && index > cellCount)) {
        core::Log::line("grid: insert position " + std::to_string(index) + " is outside the grid");
        autoContentSize();
        return false;
    }
    auto position = static_cast<std::size_t>(index);
    const std::size_t first = position;
    // position advances only for inserted items, so null entries leave no gap and the inserted
    // items stay contiguous from first.
    for (const auto& item : inserted) {
        if (!item) continue;
        mutableItems().insert(mutableItems().begin() + static_cast<std::ptrdiff_t>(position), item);
        if (arrayOfItemViews()) {
            auto cell = makeCell(item, itemSize());
            itemViews().insert(itemViews().begin() + static_cast<std::ptrdiff_t>(position), cell);
            addSubview(cell);
        }
        ++position;
    }
    // Cells from the first inserted one on are renumbered and placed at their slots at once, with
    // no slide.
    recentreFrom(first);
    autoContentSize();
    return true;
}

void ZRKScrollGridEditView::removeCell(const std::shared_ptr<ZRKScorllGridEditItemView>& cell, double slide) {
    if (!cell || !arrayOfItemViews()) return;
    auto& cells = itemViews();
    // Cells not in the grid, such as one already removed, are ignored, so a repeated call removes
    // nothing.
    const auto it = std::find(cells.begin(), cells.end(), cell);
    if (it == cells.end()) return;
    const auto position = static_cast<std::size_t>(it - cells.begin());
    cell->removeFromSuperview();
    cells.erase(it);
    auto& list = mutableItems();
    // The item is erased only if present; a filler's item is in no list, so removing a filler
    // drops only the cell.
    if (const auto found = std::find(list.begin(), list.end(), cell->item()); found != list.end())
        list.erase(found);
    // Renumbering comes before fillLastRow, so any fillers appended there take indices after the
    // renumbered cells.
    recentreFrom(position, slide);
    // Whole rows still: a deletion would leave a gap in the last row, two a row of empty cells.
    fillLastRow();
    autoContentSize();
}

// --- Edit mode

void ZRKScrollGridEditView::enterEditing(ZRKScorllGridEditItemView& cell,
                                         const std::weak_ptr<ZRKScrollGridEditView>& weak) {
    // The icon button stops taking touches while the cell is in edit mode.
    cell.setEnabled(false);
    cell.startEditing();
    const auto& remove = cell.buttonOfDelete();
    std::weak_ptr<ui::Button> weakButton = remove;
    // Earlier targets for this grid are removed first, so entering edit mode again does not call
    // deleteButtonPressed twice per tap.
    remove->removeTarget(this);
    // Grid and button are both captured weakly, so the action keeps neither alive and does nothing
    // once either is gone.
    remove->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak, weakButton] {
        auto self = weak.lock();
        auto button = weakButton.lock();
        if (self && button) self->deleteButtonPressed(button);
    });
    // The long press is detached while editing; endEditing attaches the same recognizer again.
    if (cell.longPressGestureRecognizer())
        cell.removeGestureRecognizer(cell.longPressGestureRecognizer().get());
}

void ZRKScrollGridEditView::startEditing() {
    std::weak_ptr<ZRKScrollGridEditView> weak = std::static_pointer_cast<ZRKScrollGridEditView>(shared());
    for (const auto& cell : editItemViews())
        enterEditing(*cell, weak);
    m_isEditing = true;
}

void ZRKScrollGridEditView::endEditing() {
    for (const auto& cell : editItemViews()) {
        cell->setEnabled(true);
        cell->endEditing();
        attachLongPress(*cell);
    }
    m_isEditing = false;
    // The pan recognizer is removed but kept for the next edit session; the tap recognizer stays
    // installed and ignores taps outside edit mode.
    if (m_panRecognizer) removeGestureRecognizer(m_panRecognizer.get());
    // Restores the scrolling saved when edit mode began; if dragging was off then, nothing was
    // saved and the flag keeps its earlier value, true at first.
    setScrollEnabled(m_scrollWasEnabled);
}

void ZRKScrollGridEditView::didPressedLong(ui::GestureRecognizer& recognizer) {
    // A long press during edit mode does nothing.
    if (m_isEditing) return;
    startEditing();
    // The pressed cell is started explicitly; a cell already editing returns early, so this has no
    // further effect when the loop has already started it.
    if (auto cell = std::dynamic_pointer_cast<ZRKScorllGridEditItemView>(
            recognizer.view() ? recognizer.view()->sharedOrNull() : nullptr))
        cell->startEditing();
    // The tap recognizer is created and added once and then stays on the grid for later sessions.
    if (!m_singleTapRecognizer) {
        m_singleTapRecognizer = std::make_shared<ui::TapGestureRecognizer>();
        m_singleTapRecognizer->addTarget(weak_from_this(),
                                         [this](ui::GestureRecognizer& r) { didSingleTap(r); });
        addGestureRecognizer(m_singleTapRecognizer);
    }
    // With dragging off, no pan recognizer is installed and scrolling stays as it was, so cells
    // can be deleted but not moved.
    if (m_isAbleDrag) {
        if (!m_panRecognizer) {
            m_panRecognizer = std::make_shared<ui::PanGestureRecognizer>();
            m_panRecognizer->addTarget(weak_from_this(), [this](ui::GestureRecognizer& r) { didPan(r); });
            // Every touch in the grid reaches its drag recognizer first: the place to pick up.
            m_panRecognizer->setShouldReceiveTouch([this](const ui::Touch& touch) {
                pickUpAt(touch);
                return true;
            });
        }
        addGestureRecognizer(m_panRecognizer);
        // The drag moves cells or scrolls by its own rule: the scroll view's following of the
        // finger would fight it.
        m_scrollWasEnabled = isScrollEnabled();
        setScrollEnabled(false);
    }
}

void ZRKScrollGridEditView::didSingleTap(ui::GestureRecognizer&) {
    if (!m_isEditing) return;
    // A tap while a cell is held puts that cell down; only a tap with nothing held ends edit mode.
    if (!m_selectedItemView)
        endEditing();
    else
        settleSelected();
}

void ZRKScrollGridEditView::settleSelected() {
    auto cell = m_selectedItemView;
    if (!cell) return;
    std::weak_ptr<ZRKScrollGridEditView> weak = std::static_pointer_cast<ZRKScrollGridEditView>(shared());
    // The slide and the animation share kSettleDuration, so the completion puts the cell down as
    // it arrives.
    cell->slideToFrame(slotRect(cell->index()), kSettleDuration);
    ui::View::animate(kSettleDuration, {}, [weak, cell](bool) {
        cell->setSelected(false);
        auto self = weak.lock();
        // Cleared only when the same cell is still held, so this completion cannot drop a cell
        // picked up after it.
        if (self && self->m_selectedItemView == cell) self->m_selectedItemView.reset();
    });
}

void ZRKScrollGridEditView::pickUpAt(const ui::Touch& touch) {
    // A real touch, not a hit test: asking what lies under a point picks nothing up.
    if (!m_isEditing || !m_isAbleDrag || m_selectedItemView) return;
    const ui::Point point = touch.locationInView(this);
    const auto touched = touch.view.lock();
    for (const auto& cell : editItemViews()) {
        // vaildRect is converted to grid coordinates to compare it with the touch point; the first
        // cell that contains the point decides, and the loop stops there even when nothing is
        // picked up.
        if (!cell->convertRect(cell->vaildRect(), this).contains(point)) continue;
        // The delete sign takes its own tap: its cell stays where it is, to be removed.
        const bool onDeleteSign = touched && touched == cell->buttonOfDelete();
        // Fillers and cells with non-editable items are never picked up.
        if (!onDeleteSign && cell->item() && cell->item()->isEditable) {
            m_selectedItemView = cell;
            cell->setSelected(true);
            // Brought to the front so the dragged cell draws above the cells it passes.
            bringSubviewToFront(cell.get());
        }
        break;
    }
}

// --- Dragging

std::shared_ptr<ZRKScorllGridEditItemView>
ZRKScrollGridEditView::hitItemWhenDragMoveWith(ui::Point point) const {
    if (!m_selectedItemView) return nullptr;
    for (const auto& cell : editItemViews()) {
        // The held cell, fillers and non-editable cells are skipped, so a drag never swaps into
        // them.
        if (cell == m_selectedItemView || !cell->item() || !cell->item()->isEditable) continue;
        if (cell->convertRect(cell->vaildRect(), this).contains(point)) return cell;
    }
    return nullptr;
}

void ZRKScrollGridEditView::changeGridIndexWithItem(
    const std::shared_ptr<ZRKScorllGridEditItemView>& target) {
    auto picked = m_selectedItemView;
    if (!target || !picked || !arrayOfItemViews()) return;
    auto& cells = itemViews();
    const auto tIt = std::find(cells.begin(), cells.end(), target);
    const auto sIt = std::find(cells.begin(), cells.end(), picked);
    // Both cells must be in the list; otherwise nothing changes.
    if (tIt == cells.end() || sIt == cells.end()) return;
    const auto tPos = static_cast<std::size_t>(tIt - cells.begin());
    const auto sPos = static_cast<std::size_t>(sIt - cells.begin());
    const std::int64_t to = target->index();
    const std::int64_t from = picked->index();
    // Indices give the direction and list positions give the range; they agree because
    // recentreFrom and this method keep each index equal to its position.
    picked->setIndex(to);
    // The cells between take their new slots at once, so that the next move of the finger
    // finds them there, and are drawn sliding over.
    const auto shift = [this](ZRKScrollGridItemView& cell, std::int64_t by) {
        cell.setIndex(cell.index() + by);
        slideToSlot(cell, kMoveDuration);
    };
    // Moving from slot 2 to slot 5 shifts cells 3, 4 and 5 to indices 2, 3 and 4; moving from 5 to
    // 2 shifts cells 4, 3 and 2 to 5, 4 and 3.
    if (to > from) {
        for (std::size_t k = sPos + 1; k <= tPos; ++k)
            shift(*cells[k], -1);
    } else if (sPos > tPos) {
        for (std::size_t k = sPos; k-- > tPos;)
            shift(*cells[k], +1);
    }
    // Erasing and then inserting at tPos leaves the held cell at tPos in both directions, since
    // removing it from before tPos moves the target back by one.
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(sPos));
    cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(tPos), picked);
    // The owner's items in the new order: the empty filler cells are none of them, the items
    // that cannot be moved stay.
    const auto before = items();
    std::vector<std::shared_ptr<ZRKScrollGridItem>> reordered;
    for (const auto& cell : cells)
        if (std::find(before.begin(), before.end(), cell->item()) != before.end())
            reordered.push_back(cell->item());
    setItems(std::move(reordered));
}

void ZRKScrollGridEditView::cancelDelayScroll() {
    if (m_timerOfDelayScorll) m_timerOfDelayScorll->invalidate();
    // Reset after invalidation so hasDelayScroll reads false and a new timer can be scheduled.
    m_timerOfDelayScorll.reset();
}

void ZRKScrollGridEditView::didPan(ui::GestureRecognizer& recognizer) {
    // Only the pan recognizer has this handler as its target, so the static cast holds.
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    const ui::Rect own = frame();
    const ui::Size content = contentSize();
    const ui::Point offset = contentOffset();
    switch (pan.state()) {
    case ui::GestureState::Began:
        cancelDelayScroll();
        // A new drag forgets the edge direction of the last one and records the start offset used
        // when nothing is held.
        m_delayScrollOrientation = NoScroll;
        m_panStartOffset = offset;
        return;
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled: {
        cancelDelayScroll();
        if (m_selectedItemView) settleSelected();
        // The offset is pulled back vertically into the range from 0 to content height minus view
        // height.
        if (content.height > own.height()) {
            if (offset.y < 0) setContentOffset({offset.x, 0}, true);
            const double bottom = content.height - own.height();
            if (contentOffset().y > bottom) setContentOffset({contentOffset().x, bottom}, true);
        }
        if (content.width > own.width()) {
            // Settle on the page most of the view shows.
            const double width = own.width();
            // Paging works like this: with width 320 and offset 500, page is 1 and 180 lies past
            // it, more than half the width, so page 2 and x 640, clamped to content width minus
            // 320.
            auto page = static_cast<std::int64_t>(offset.x / width);
            if (offset.x - static_cast<double>(page) * width > width / 2) ++page;
            const double x = std::clamp(static_cast<double>(page) * width, 0.0, content.width - width);
            setContentOffset({x, contentOffset().y}, true);
        }
        return;
    }
    default:
        break;
    }
    const ui::Point p = pan.locationInView(this);
    // With nothing held the drag scrolls the content itself, because the scroll view's own
    // scrolling is off: the offset is the start offset minus the translation on each scrollable
    // axis.
    if (!m_selectedItemView) {
        const ui::Point t = pan.translationInView(this);
        ui::Point next = offset;
        if (content.height > own.height()) next.y = m_panStartOffset.y - t.y;
        if (content.width > own.width()) next.x = m_panStartOffset.x - t.x;
        setContentOffset(next, false);
        return;
    }
    m_selectedItemView->setCenter(p);
    const ui::Size item = itemSize();
    ScrollDirection direction = NoScroll;
    // The edge zone is one item size deep: with item height 80 and offset 0, a finger at y 50
    // gives Up.
    if (content.height > own.height()) {
        if (p.y - offset.y < item.height)
            direction = Up;
        else if (offset.y + own.height() - p.y < item.height)
            direction = Down;
    }
    // When the content also scrolls sideways, this horizontal check decides alone and can replace
    // a vertical direction with NoScroll.
    if (content.width > own.width()) {
        if (p.x - offset.x < item.width)
            direction = Left;
        else if (offset.x + own.width() - p.x < item.width)
            direction = Right;
        else
            direction = NoScroll;
    }
    m_delayScrollOrientation = direction;
    // Each move over another editable cell swaps at once, while the delegate call waits for an
    // animation of kMoveDuration.
    if (auto target = hitItemWhenDragMoveWith(p)) {
        // The owner hears of the move when the slide has ended.
        auto moved = m_selectedItemView->item();
        auto toItem = target->item();
        changeGridIndexWithItem(target);
        std::weak_ptr<ZRKScrollGridEditView> weak = std::static_pointer_cast<ZRKScrollGridEditView>(shared());
        ui::View::animate(
            kMoveDuration, [] {},
            [weak, moved, toItem](bool) {
                auto self = weak.lock();
                if (!self) return;
                if (auto d = self->delegate()) d->gridViewDidInsertItem(*self, moved, toItem);
            });
    }
    // Leaving the edge zone cancels the pending step; staying in it keeps the first timer instead
    // of restarting it, so the step fires 1.5 s after the finger entered the zone.
    if (direction == NoScroll) {
        cancelDelayScroll();
    } else if (!hasDelayScroll()) {
        std::weak_ptr<ZRKScrollGridEditView> weak = std::static_pointer_cast<ZRKScrollGridEditView>(shared());
        m_timerOfDelayScorll =
            core::Timer::scheduled(core::seconds(kDelayScrollSeconds), false, weak, [weak](core::Timer&) {
                if (auto self = weak.lock()) self->scrollDidDelayScroll();
            });
    }
}

void ZRKScrollGridEditView::scrollDidDelayScroll() {
    // Cleared first so hasDelayScroll reads false and the next pan update near the edge can
    // schedule another step.
    cancelDelayScroll();
    const ui::Rect own = frame();
    const ui::Size content = contentSize();
    const ui::Point offset = contentOffset();
    const ui::Size item = itemSize();
    std::weak_ptr<ZRKScrollGridEditView> weak = std::static_pointer_cast<ZRKScrollGridEditView>(shared());
    // One step, with the picked-up cell kept under the finger.
    auto step = [weak](ui::Point to) {
        // Offset and the held cell's centre change inside one animation, so the cell stays under
        // the finger as the content moves.
        ui::View::animate(kSettleDuration, [weak, to] {
            auto self = weak.lock();
            if (!self) return;
            self->setContentOffset(to, false);
            if (self->m_selectedItemView && self->m_panRecognizer)
                self->m_selectedItemView->setCenter(self->m_panRecognizer->locationInView(self.get()));
        });
    };
    switch (m_delayScrollOrientation) {
    case Left: {
        // Left and Right move by one view width and snap to the end when within one item width of
        // it: offset 350 with width 320 and item 80 gives 30, under 80, so 0.
        double x = offset.x - own.width();
        if (x < item.width) x = 0;
        step({x, offset.y});
        break;
    }
    case Right: {
        const double max = content.width - own.width();
        double x = offset.x + own.width();
        if (x > max - item.width) x = max;
        step({x, offset.y});
        break;
    }
    case Up: {
        // Up and Down move by two rows of item height plus vertical spacing, snapping to the end
        // when within one item height; Up uses the scroll view's own animation instead of step, so
        // the held cell is not moved with it.
        double y = offset.y - 2 * (item.height + spaceVertical());
        if (y < item.height) y = 0;
        setContentOffset({offset.x, y}, true);
        break;
    }
    case Down: {
        const double max = content.height - own.height();
        double y = offset.y + 2 * (item.height + spaceVertical());
        if (y > max - item.height) y = max;
        step({offset.x, y});
        break;
    }
    case NoScroll:
        break;
    }
}

// --- Deleting

void ZRKScrollGridEditView::deleteButtonPressed(const std::shared_ptr<ui::View>& button) {
    // The cell is the button's superview; a button without one, or whose superview is not an edit
    // cell, is ignored.
    auto cell =
        std::dynamic_pointer_cast<ZRKScorllGridEditItemView>(button ? button->superviewShared() : nullptr);
    if (!cell || !arrayOfItemViews()) return;
    // A button of a cell already taken out of the grid (a second tap) removes nothing more.
    const auto& cells = *arrayOfItemViews();
    if (std::find(cells.begin(), cells.end(), cell) == cells.end()) return;
    auto item = cell->item();
    auto d = delegate();
    // A delegate answering false keeps the cell; with no delegate every removal goes ahead.
    if (d && !d->gridViewShouldRemoveItem(*this, item)) return;
    // The later cells slide into the gap.
    removeCell(cell, kSettleDuration);
    m_selectedItemView.reset();
    std::weak_ptr<ZRKScrollGridEditView> weak = std::static_pointer_cast<ZRKScrollGridEditView>(shared());
    // The delegate hears of the removal after the same kSettleDuration the later cells take to
    // slide into the gap; the item is captured because its cell has already left the grid.
    ui::View::animate(
        kSettleDuration, [] {},
        [weak, item](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate()) d->gridViewDidRemoveItem(*self, item);
        });
}

} // namespace school
