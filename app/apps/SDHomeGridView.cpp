/*
 * A scrolling grid of app tiles that can be reordered by dragging after a long press.
 * setGridModelsArray builds one cell per model plus row and column separator lines; layout places
 * every entry of m_itemsArray by its index. A long press lifts one tile and puts a shared,
 * disabled placeholder into its slot in m_itemsArray. While the finger moves, the placeholder
 * moves to whichever slot the finger is over. On release the tile takes the placeholder's slot,
 * the new order is stored through NewAppTable::saveOrder, and then the delegate is told.
 * m_longPressedID ties a drag to one tile. A tap reaches the delegate only when no lifted tile is
 * showing.
 */
#include "apps/SDHomeGridView.h"

#include "apps/NewAppTable.h"
#include "apps/SDHomeGridViewListItemView.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace school {

SDHomeGridView::SDHomeGridView(const ui::Rect& frame) : ui::ScrollView(frame) {
    const double screenWidth = ui::Screen::main().bounds().width();
    // The grid has 4 columns on screens 320, 375 or 414 points wide and 5 on any other width, such
    // as 768.
    m_kHomeGridViewPerRowItemCount = screenWidth == 320 || screenWidth == 375 || screenWidth == 414 ? 4 : 5;
    m_placeholderButton = ui::Button::create(ui::ButtonType::Custom);
    // The placeholder stands in m_itemsArray for the lifted tile; it is disabled so that it takes
    // no taps.
    m_placeholderButton->setEnabled(false);
}

SDHomeGridView::~SDHomeGridView() = default;

std::int64_t SDHomeGridView::rowCountWithItemsCount(std::int64_t count) const {
    const std::int64_t perRow = m_kHomeGridViewPerRowItemCount;
    // Rows are counted by rounding up, plus one. For 9 tiles at 4 per row that is 3 + 1 = 4,
    // giving a line at the top of each tile row and one below the last. With no tiles it is 1.
    return (count + perRow - 1) / perRow + 1;
}

double SDHomeGridView::columnWidth() const {
    return bounds().width() / static_cast<double>(m_kHomeGridViewPerRowItemCount);
}

std::vector<std::shared_ptr<SDHomeGridViewListItemView>> SDHomeGridView::tiles() const {
    std::vector<std::shared_ptr<SDHomeGridViewListItemView>> out;
    for (const auto& view : m_itemsArray)
        if (auto cell = std::dynamic_pointer_cast<SDHomeGridViewListItemView>(view)) out.push_back(cell);
    return out;
}

std::ptrdiff_t SDHomeGridView::positionOf(const ui::View* view) const {
    const auto it = std::find_if(m_itemsArray.begin(), m_itemsArray.end(),
                                 [view](const auto& v) { return v.get() == view; });
    // The result is -1 when the view is not in m_itemsArray, as for a tile that is lifted at the
    // moment.
    return it == m_itemsArray.end() ? -1 : it - m_itemsArray.begin();
}

std::string SDHomeGridView::orderText() const {
    std::string text = "(";
    for (const auto& view : m_itemsArray) {
        if (text.size() > 1) text += ", ";
        const auto cell = std::dynamic_pointer_cast<SDHomeGridViewListItemView>(view);
        // The placeholder shows as "-" in the logged order.
        text += cell ? cell->itemModel().title.stringValue() : std::string("-");
    }
    return text + ")";
}

void SDHomeGridView::setGridModelsArray(std::vector<SDHomeGridItemModel> models) {
    m_gridModelsArray = std::move(models);
    // A new list replaces the tiles and lines of the last one on screen as well.
    for (const auto& list : {m_itemsArray, m_rowSeparatorsArray, m_columnSeparatorsArray})
        for (const auto& view : list)
            view->removeFromSuperview();
    m_itemsArray.clear();
    m_rowSeparatorsArray.clear();
    m_columnSeparatorsArray.clear();

    // The blocks are stored on the cells, and the cells are held by this view, so the blocks hold
    // the view only weakly. This also needs the view to be owned by a shared_ptr.
    std::weak_ptr<SDHomeGridView> weak = std::static_pointer_cast<SDHomeGridView>(shared());
    for (const SDHomeGridItemModel& model : m_gridModelsArray) {
        auto cell = SDHomeGridViewListItemView::create();
        cell->setItemModel(model);
        std::weak_ptr<SDHomeGridViewListItemView> weakCell = cell;
        // The block passes on its own tile, so the drag lock can take that tile's id.
        cell->itemLongPressedOperationBlock = [weak, weakCell](ui::GestureRecognizer& recognizer) {
            auto self = weak.lock();
            auto tile = weakCell.lock();
            if (self && tile) self->tileLongPressed(*tile, recognizer);
        };
        cell->buttonClickedOperationBlock = [weak](SDHomeGridViewListItemView& tile) {
            if (auto self = weak.lock()) self->tileTapped(tile);
        };
        addSubview(cell);
        m_itemsArray.push_back(std::move(cell));
    }
    const ui::Color line = ui::Color::rgb(236, 236, 236);
    const std::int64_t rows = rowCountWithItemsCount(static_cast<std::int64_t>(m_gridModelsArray.size()));
    for (std::int64_t k = 0; k < rows; ++k) {
        auto separator = ui::View::create();
        separator->setBackgroundColor(line);
        addSubview(separator);
        m_rowSeparatorsArray.push_back(std::move(separator));
    }
    // There is one line more than there are columns: with 4 columns, the lines stand at 0, w/4,
    // w/2, 3w/4 and w.
    for (std::int64_t k = 0; k <= m_kHomeGridViewPerRowItemCount; ++k) {
        auto separator = ui::View::create();
        separator->setBackgroundColor(line);
        addSubview(separator);
        m_columnSeparatorsArray.push_back(std::move(separator));
    }
    // Separators are laid out only once a list has been set; before that, layoutSubviews places
    // tiles only.
    m_shouldAdjustedSeparators = true;
    setNeedsLayout();
}

void SDHomeGridView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    // Tiles are placed again on every layout, so a bounds change also moves them.
    setupSubViewsFrame();
    if (!m_shouldAdjustedSeparators) return;
    const double width = bounds().width();
    const double colW = columnWidth();
    const double rowH = rowHeight();
    const std::int64_t lines = rowCountWithItemsCount(static_cast<std::int64_t>(m_itemsArray.size()));
    for (std::size_t k = 0; k < m_rowSeparatorsArray.size(); ++k)
        m_rowSeparatorsArray[k]->setFrame({0, static_cast<double>(k) * rowH, width, 0.5});
    for (std::size_t k = 0; k < m_columnSeparatorsArray.size(); ++k)
        m_columnSeparatorsArray[k]->setFrame(
            {static_cast<double>(k) * colW, 0, 0.5, static_cast<double>(lines - 1) * rowH});
}

void SDHomeGridView::setupSubViewsFrame(double slide) {
    const double colW = columnWidth();
    const double rowH = rowHeight();
    const std::int64_t perRow = m_kHomeGridViewPerRowItemCount;
    for (std::size_t i = 0; i < m_itemsArray.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        // The slot comes from the index: index 6 with 4 per row lands in row 1, column 2. Each
        // frame is inset by 0.5 points so the separators stay visible.
        const std::int64_t row = index / perRow;
        const std::int64_t column = index - row * perRow;
        m_itemsArray[i]->slideToFrame({static_cast<double>(column) * colW + 0.5,
                                       static_cast<double>(row) * rowH + 0.5, colW - 0.5, rowH - 0.5},
                                      slide);
    }
    // The scrollable height ends at the last slot, whether a tile or the placeholder fills it.
    if (!m_itemsArray.empty()) setContentSize({0, m_itemsArray.back()->frame().maxY()});
}

void SDHomeGridView::beginDragging() {
    ui::ScrollView::beginDragging();
    // Scrolling puts a lifted tile's look down, in the same way a tap does.
    if (m_currentPressedView) m_currentPressedView->setHidenIcon(true);
}

// --- Taps

void SDHomeGridView::tileTapped(SDHomeGridViewListItemView& cell) {
    // A tap opens an app only when no tile is lifted, or when the lifted one is already put down.
    // A tile whose slot is held by the placeholder has no position, so a tap on it does nothing.
    if (!m_currentPressedView || m_currentPressedView->hidenIcon()) {
        const auto position = positionOf(&cell);
        auto delegate = m_gridViewDelegate.lock();
        if (!delegate || position < 0) return;
        // The delegate hears the address first and then the position.
        delegate->homeGrideViewSelectItemAtUrl(*this, cell.itemModel().openUrl.stringValue());
        delegate->homeGrideViewSelectItemAtIndex(*this, static_cast<std::size_t>(position));
        return;
    }
    // The first tap after a tile was left lifted only puts it down.
    m_currentPressedView->setHidenIcon(true);
    // Clearing the lock lets any tile start the next drag.
    m_longPressedID.reset();
    m_currentPressedView->setBackgroundColor(ui::Color::white());
}

// --- Dragging

void SDHomeGridView::tileLongPressed(SDHomeGridViewListItemView& cell, ui::GestureRecognizer& recognizer) {
    // The first long press sets the lock. It is cleared only when the drop animation ends or a tap
    // puts the tile down.
    if (!m_longPressedID) m_longPressedID = cell.itemModel().ID.stringValue();
    buttonLongPressed(recognizer);
}

void SDHomeGridView::buttonLongPressed(ui::GestureRecognizer& recognizer) {
    auto cell = std::dynamic_pointer_cast<SDHomeGridViewListItemView>(
        recognizer.view() ? recognizer.view()->sharedOrNull() : nullptr);
    // One tile per drag: another tile's long press waits until this drag has ended.
    if (!cell || !m_longPressedID || *m_longPressedID != cell->itemModel().ID.stringValue()) return;
    const ui::Point p = recognizer.locationInView(this);
    const ui::GestureState state = recognizer.state();

    if (state == ui::GestureState::Began) {
        // A tile still lifted from an earlier drag is put down before this one is lifted.
        if (m_currentPressedView) {
            m_currentPressedView->setHidenIcon(true);
            m_currentPressedView->setBackgroundColor(ui::Color::white());
        }
        const auto position = positionOf(cell.get());
        if (position < 0) return;
        m_currentPressedView = cell;
        m_currentPresssViewFrame = cell->frame();
        cell->setTransform(ui::Transform::scale(kLiftScale, kLiftScale));
        cell->setBackgroundColor(ui::Color::rgb(236, 236, 236));
        cell->setHidenIcon(false);
        // The lifted tile is disabled so that releasing the finger does not also count as a tap on
        // it.
        cell->setButtonEnable(false);
        // The placeholder takes the tile's slot in the order; the tile stays on screen, outside
        // the order, and follows the finger.
        m_itemsArray[static_cast<std::size_t>(position)] = m_placeholderButton;
        m_lastPoint = p;
        bringSubviewToFront(cell.get());
        if (m_shadeView) m_shadeView->removeFromSuperview();
        const ui::Rect screen = ui::Screen::main().bounds();
        // A clear, touch-taking view as big as the screen is placed just below the lifted tile, so
        // that while the tile is up, touches beside it land on this view.
        m_shadeView = ui::View::create({0, 0, screen.width(), screen.height()});
        m_shadeView->setBackgroundColor(ui::Color::clear());
        m_shadeView->setUserInteractionEnabled(true);
        insertSubviewBelow(m_shadeView, cell.get());
        return;
    }
    if (state == ui::GestureState::Changed) {
        core::Log::line("手势改变");
        // The tile moves by how far the finger has moved since the last event.
        cell->setFrame(cell->frame().offsetBy(p.x - m_lastPoint.x, p.y - m_lastPoint.y));
        m_lastPoint = p;
        core::Log::line("移动前 " + orderText());
        const auto placeholder = positionOf(m_placeholderButton.get());
        if (placeholder >= 0) {
            for (std::size_t i = 0; i < m_itemsArray.size(); ++i) {
                const auto& view = m_itemsArray[i];
                // When the finger is over another slot, the placeholder is taken out and put in at
                // that slot's index. With the placeholder at 1 and the finger over index 4, the
                // entries at 2 to 4 move up to 1 to 3, and the placeholder ends at 4.
                if (view == cell || !view->frame().contains(p)) continue;
                m_itemsArray.erase(m_itemsArray.begin() + placeholder);
                m_itemsArray.insert(m_itemsArray.begin() + static_cast<std::ptrdiff_t>(i),
                                    m_placeholderButton);
                break;
            }
        }
        core::Log::line("移动后 " + orderText());
        // The tiles take their slots at once, drawn sliding there: the next move of the finger
        // must find them where they now are, or the placeholder would go back and forth.
        setupSubViewsFrame(kMakeRoomDuration);
        return;
    }
    // Any other state is ignored.
    if (state != ui::GestureState::Ended && state != ui::GestureState::Cancelled) return;
    // A drag that never began has nothing to put back.
    const auto placeholder = positionOf(m_placeholderButton.get());
    // The released tile goes into the placeholder's slot, so every tile is back in m_itemsArray
    // before the order is saved.
    if (placeholder < 0) return;
    m_itemsArray[static_cast<std::size_t>(placeholder)] = cell;
    bringSubviewToFront(cell.get());
    // The order is saved at the moment of release, before the drop is drawn.
    saveItemsSettingCache();
    // Down to its own size and into its slot, drawn shrinking and sliding there.
    cell->setTransform(ui::Transform::identity());
    ui::AnimationGroup shrink;
    shrink.duration = kDropDuration;
    ui::KeyframeAnimation scale;
    scale.keyPath = ui::KeyframeAnimation::kScale;
    scale.values = {kLiftScale, 1};
    shrink.animations.push_back(std::move(scale));
    cell->addAnimation(std::move(shrink), "drop");
    setupSubViewsFrame(kDropDuration);
    std::weak_ptr<SDHomeGridView> weak = std::static_pointer_cast<SDHomeGridView>(shared());
    // The completion runs kDropDuration later. The released tile stays held by this block until
    // then, and the drag lock is kept until then as well.
    ui::View::animate(kDropDuration, {}, [weak, cell](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->m_longPressedID.reset();
        if (self->m_shadeView) self->m_shadeView->removeFromSuperview();
        self->m_shadeView.reset();
        cell->setButtonEnable(true);
        auto pressed = self->m_currentPressedView;
        // A tile dropped in another slot is put down; one dropped where it was keeps the
        // lifted look until the next tap, lift or scroll.
        if (pressed && self->m_currentPresssViewFrame != pressed->frame()) {
            pressed->setHidenIcon(true);
            pressed->setBackgroundColor(ui::Color::white());
        }
    });
}

void SDHomeGridView::saveItemsSettingCache() {
    std::vector<SDHomeGridItemModel> order;
    for (const auto& cell : tiles())
        order.push_back(cell->itemModel());
    // The owner hears of a new order only once it is stored.
    if (!NewAppTable::saveOrder(order)) {
        core::Log::line("home grid: the order of the tiles was not saved");
        return;
    }
    if (auto delegate = m_gridViewDelegate.lock()) delegate->homeGrideViewDidChangeItems(*this);
}

} // namespace school
