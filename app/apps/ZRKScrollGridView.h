#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ui {
class PageControl;
}

namespace school {

class ZRKScrollGridItem;
class ZRKScrollGridItemView;

// A grid of icon buttons with a title under each, one cell per item. With a number of columns
// and no number of rows it scrolls vertically and draws thin lines between the cells; with
// both it lays the items out in pages side by side, with a page indicator under the grid.
//
// Setting the numbers, the size or the items moves nothing: reload() does, at the next layout
// (the first layout after the items were set builds the cells too). A tap on a cell's button
// reaches its item's action.
class ZRKScrollGridView : public ui::ScrollView {
public:
    enum Orientation : std::int64_t { None = 0, Paged = 1, Scrolling = 2 };

    explicit ZRKScrollGridView(const ui::Rect& frame = {});
    ~ZRKScrollGridView() override;

    std::int64_t numberHorizontal() const { return m_numberHorizontal; }
    void setNumberHorizontal(std::int64_t columns) { m_numberHorizontal = columns; }
    std::int64_t numberVertical() const { return m_numberVertical; }
    void setNumberVertical(std::int64_t rows) { m_numberVertical = rows; }
    ui::EdgeInsets inset() const { return m_inset; }
    void setInset(ui::EdgeInsets inset) { m_inset = inset; }
    double spaceVertical() const { return m_spaceVertical; }
    void setSpaceVertical(double space) { m_spaceVertical = space; }
    // Kept for owners that set it: the columns are equal slices of the width whatever it is.
    double spaceHorizontal() const { return m_spaceHorizontal; }
    void setSpaceHorizontal(double space) { m_spaceHorizontal = space; }
    ui::Size itemSize() const { return m_itemSize; }
    void setItemSize(ui::Size size) { m_itemSize = size; }
    const std::vector<std::shared_ptr<ZRKScrollGridItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<ZRKScrollGridItem>> items) { m_items = std::move(items); }
    // The cells in grid order; nothing until they are built.
    const std::optional<std::vector<std::shared_ptr<ZRKScrollGridItemView>>>& arrayOfItemViews() const {
        return m_itemViews;
    }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return m_pageControl; }
    Orientation orientation() const { return m_orientation; }

    // Drops the cells; the next layout builds and places them from the current items.
    void reload();
    // The centre of the cell at grid position index, in the grid's content coordinates.
    ui::Point pointInGridWithIndex(std::int64_t index) const;
    // The cells made, placed and counted into the content size.
    virtual void loadItemViews();
    void layoutItems();
    void autoContentSize();

    // One separator line of the scrolling mode, in the grid's content coordinates.
    struct Line {
        ui::Point from;
        ui::Point to;
        graphics::Color color;
    };
    // The lines between the cells (scrolling mode with cells only) for a drawn area that wide.
    std::vector<Line> separatorLines(double width) const;

    void layoutSubviews() override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "ZRKScrollGridView"; }

protected:
    std::vector<std::shared_ptr<ZRKScrollGridItemView>>& itemViews() { return *m_itemViews; }
    void setItemViews(std::optional<std::vector<std::shared_ptr<ZRKScrollGridItemView>>> views) {
        m_itemViews = std::move(views);
    }
    std::vector<std::shared_ptr<ZRKScrollGridItem>>& mutableItems() { return m_items; }

private:
    void updateOrientation();
    // Rows for n cells: n over the columns, rounded up.
    std::int64_t rowsFor(std::int64_t count) const;

    Orientation m_orientation = None;
    std::vector<std::shared_ptr<ZRKScrollGridItem>> m_items;
    std::optional<std::vector<std::shared_ptr<ZRKScrollGridItemView>>> m_itemViews;
    double m_spaceHorizontal = 0;
    double m_spaceVertical = 0;
    std::int64_t m_numberHorizontal = 0;
    std::int64_t m_numberVertical = 0;
    std::shared_ptr<ui::PageControl> m_pageControl;
    ui::Size m_itemSize;
    ui::EdgeInsets m_inset;
};

} // namespace school
