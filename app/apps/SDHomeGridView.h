#pragma once

#include "apps/SDHomeGridItemModel.h"
#include "apps/SDHomeGridViewDeleate.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class GestureRecognizer;
} // namespace ui

namespace school {

class SDHomeGridViewListItemView;

// A grid of app tiles, 1.1 times as tall as wide, in 4 columns on the common phone widths and
// 5 elsewhere, with thin grey lines between them. A long press lifts a tile; dragging it over
// another slot makes room there, and letting go puts it in that slot and writes the new order
// into the NewApp table at once. A tap reports the tile's address and position.
class SDHomeGridView : public ui::ScrollView {
public:
    static constexpr double kLiftScale = 1.1;
    static constexpr double kDropDuration = 0.4;
    // The other tiles' slide around the lifted one while it is dragged.
    static constexpr double kMakeRoomDuration = 0.5;

    explicit SDHomeGridView(const ui::Rect& frame = {});
    ~SDHomeGridView() override;

    const std::vector<SDHomeGridItemModel>& gridModelsArray() const { return m_gridModelsArray; }
    // Builds a tile per record and the lines between them.
    void setGridModelsArray(std::vector<SDHomeGridItemModel> models);
    // Held weakly.
    void setGridViewDelegate(const std::shared_ptr<SDHomeGridViewDeleate>& delegate) {
        m_gridViewDelegate = delegate;
    }

    std::int64_t perRow() const { return m_kHomeGridViewPerRowItemCount; }
    // Horizontal lines for count tiles: one above each row and one below the last.
    std::int64_t rowCountWithItemsCount(std::int64_t count) const;
    double columnWidth() const;
    double rowHeight() const { return columnWidth() * 1.1; }

    // The tiles in grid order, the placeholder in place of a lifted one.
    const std::vector<std::shared_ptr<ui::View>>& itemsArray() const { return m_itemsArray; }
    const std::shared_ptr<ui::Button>& placeholderButton() const { return m_placeholderButton; }
    const std::shared_ptr<SDHomeGridViewListItemView>& currentPressedView() const {
        return m_currentPressedView;
    }
    const std::optional<std::string>& longPressedID() const { return m_longPressedID; }
    const std::vector<std::shared_ptr<ui::View>>& rowSeparators() const { return m_rowSeparatorsArray; }
    const std::vector<std::shared_ptr<ui::View>>& columnSeparators() const { return m_columnSeparatorsArray; }
    // The tiles (no placeholder) in grid order.
    std::vector<std::shared_ptr<SDHomeGridViewListItemView>> tiles() const;

    // Every tile (and the placeholder) in its slot, sliding there over `slide` seconds.
    void setupSubViewsFrame(double slide = 0);
    void buttonLongPressed(ui::GestureRecognizer& recognizer);
    // The order of the tiles into NewApp, then the delegate told.
    void saveItemsSettingCache();

    void layoutSubviews() override;
    // A scroll clears the lifted look of the tile left in its slot.
    void beginDragging() override;
    std::string className() const override { return "SDHomeGridView"; }

private:
    void tileTapped(SDHomeGridViewListItemView& cell);
    void tileLongPressed(SDHomeGridViewListItemView& cell, ui::GestureRecognizer& recognizer);
    std::ptrdiff_t positionOf(const ui::View* view) const;
    // The tiles' names in order, "-" for the placeholder: for the log.
    std::string orderText() const;

    std::vector<std::shared_ptr<ui::View>> m_itemsArray;
    std::vector<std::shared_ptr<ui::View>> m_rowSeparatorsArray;
    std::vector<std::shared_ptr<ui::View>> m_columnSeparatorsArray;
    bool m_shouldAdjustedSeparators = false;
    ui::Point m_lastPoint;
    std::shared_ptr<ui::Button> m_placeholderButton;
    std::shared_ptr<SDHomeGridViewListItemView> m_currentPressedView;
    ui::Rect m_currentPresssViewFrame;
    std::int64_t m_kHomeGridViewPerRowItemCount = 4;
    std::shared_ptr<ui::View> m_shadeView;
    std::optional<std::string> m_longPressedID;
    std::weak_ptr<SDHomeGridViewDeleate> m_gridViewDelegate;
    std::vector<SDHomeGridItemModel> m_gridModelsArray;
};

} // namespace school
