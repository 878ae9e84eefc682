#pragma once

#include "apps/ZRKGridEditViewDelegate.h"
#include "apps/ZRKScrollGridView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace core {
class Timer;
}
namespace ui {
class GestureRecognizer;
class PanGestureRecognizer;
class TapGestureRecognizer;
struct Touch;
} // namespace ui

namespace school {

class ZRKScorllGridEditItemView;

// The button grid with an edit mode. A long press on a cell starts it: editable cells shake,
// removeable ones show a delete button. A touch picks an editable cell up; dragging it moves
// it to another slot while the cells between slide over, and the grid scrolls by itself one
// step at a time after the finger has rested 1.5 s near an edge. A tap that picks nothing up
// ends edit mode. The grid is filled with empty cells to whole rows (4 on a phone, 5 on a
// tablet); they never shake and cannot be moved. Edits reach the delegate.
class ZRKScrollGridEditView : public ZRKScrollGridView {
public:
    enum ScrollDirection : std::int64_t { NoScroll = 0, Left = 1, Right = 2, Up = 3, Down = 4 };
    static constexpr double kDelayScrollSeconds = 1.5;
    static constexpr double kMoveDuration = 0.3;
    static constexpr double kSettleDuration = 0.2;

    explicit ZRKScrollGridEditView(const ui::Rect& frame = {});
    ~ZRKScrollGridEditView() override;

    // Held weakly: the grid's scroll-view delegate as well.
    void setDelegate(const std::shared_ptr<ZRKGridEditViewDelegate>& delegate) {
        setScrollDelegate(delegate);
    }
    std::shared_ptr<ZRKGridEditViewDelegate> delegate() const;

    bool isEditing() const { return m_isEditing; }
    bool isAbleDrag() const { return m_isAbleDrag; }
    void setAbleDrag(bool able) { m_isAbleDrag = able; }
    const std::shared_ptr<ZRKScorllGridEditItemView>& selectedItemView() const { return m_selectedItemView; }
    ScrollDirection delayScrollOrientation() const { return m_delayScrollOrientation; }
    bool hasDelayScroll() const;
    // The grid's cells as edit cells, in grid order (none before the first layout).
    std::vector<std::shared_ptr<ZRKScorllGridEditItemView>> editItemViews() const;

    void startEditing();
    void endEditing();

    // Changes in place; the cells that move slide to their slots. Insert positions outside
    // the items or the cells are refused (false) and change nothing.
    void addItem(const std::shared_ptr<ZRKScrollGridItem>& item);
    void addItems(const std::vector<std::shared_ptr<ZRKScrollGridItem>>& items);
    bool insertItem(const std::shared_ptr<ZRKScrollGridItem>& item, std::int64_t index);
    bool insertItems(const std::vector<std::shared_ptr<ZRKScrollGridItem>>& items, std::int64_t index);

    // Gesture, timer and button handlers.
    void didPressedLong(ui::GestureRecognizer& recognizer);
    void didSingleTap(ui::GestureRecognizer& recognizer);
    void didPan(ui::GestureRecognizer& recognizer);
    void scrollDidDelayScroll();
    void deleteButtonPressed(const std::shared_ptr<ui::View>& button);

    // The editable cell other than the picked-up one that shows something at point (grid
    // coordinates), or none.
    std::shared_ptr<ZRKScorllGridEditItemView> hitItemWhenDragMoveWith(ui::Point point) const;
    // The picked-up cell takes target's slot; the cells between move one slot towards its old one.
    void changeGridIndexWithItem(const std::shared_ptr<ZRKScorllGridEditItemView>& target);

    void loadItemViews() override;
    // No separator lines: each cell has its own border.
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "ZRKScrollGridEditView"; }

private:
    std::shared_ptr<ZRKScorllGridEditItemView> makeCell(const std::shared_ptr<ZRKScrollGridItem>& item,
                                                        ui::Size size);
    // A square cell with its four border lines, as the cells of the grid's loading are.
    std::shared_ptr<ZRKScorllGridEditItemView>
    makeBorderedCell(const std::shared_ptr<ZRKScrollGridItem>& item, double side);
    // The number of cells that fills whole rows (4 on a phone, 5 on a tablet) with that many.
    static std::size_t wholeRows(std::size_t cells);
    // An empty cell: its item is none of the grid's.
    bool isFiller(const ZRKScrollGridItemView& cell) const;
    // After a removal: the empty cells at the end fill the last row that holds an item, no more.
    void fillLastRow();
    // A cell's part of edit mode: still icon, delete button wired, no long press.
    void enterEditing(ZRKScorllGridEditItemView& cell, const std::weak_ptr<ZRKScrollGridEditView>& weak);
    std::shared_ptr<ZRKScorllGridEditItemView> cellAt(std::size_t position) const;
    void attachLongPress(ZRKScorllGridEditItemView& cell);
    // Every cell from position on takes its position as index and moves to that slot, sliding
    // there over `slide` seconds (none: at once).
    void recentreFrom(std::size_t position, double slide = 0);
    // The cell keeps its size and slides to the slot of its index over duration.
    void slideToSlot(ZRKScrollGridItemView& cell, double duration) const;
    void removeCell(const std::shared_ptr<ZRKScorllGridEditItemView>& cell, double slide);
    // A touch in edit mode picks the editable cell under it up before any gesture is
    // recognised, unless it lands on the cell's delete sign.
    void pickUpAt(const ui::Touch& touch);
    // The picked-up cell slides back into its slot and is put down.
    void settleSelected();
    void cancelDelayScroll();
    ui::Rect slotRect(std::int64_t index) const;

    ScrollDirection m_delayScrollOrientation = NoScroll;
    bool m_isEditing = false;
    bool m_isAbleDrag = true;
    // Whether the scroll view followed touches itself before edit mode took them over.
    bool m_scrollWasEnabled = true;
    std::shared_ptr<ui::TapGestureRecognizer> m_singleTapRecognizer;
    std::shared_ptr<ui::PanGestureRecognizer> m_panRecognizer;
    std::shared_ptr<ZRKScorllGridEditItemView> m_selectedItemView;
    std::shared_ptr<core::Timer> m_timerOfDelayScorll;
    // Where the content was when a drag that picked nothing up began.
    ui::Point m_panStartOffset;
};

} // namespace school
