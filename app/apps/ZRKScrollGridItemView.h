#pragma once

#include "platform/ui/Control.h"

#include <cstdint>
#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui

namespace school {

class ZRKScrollGridItem;

// One cell of the button grid: the item's square icon button, centred in the cell's top
// square, with the item's title over its lower edge. The button and the title are made at the
// first layout and kept; a selected cell shows its icon 1.2 times larger.
class ZRKScrollGridItemView : public ui::Control {
public:
    explicit ZRKScrollGridItemView(std::shared_ptr<ZRKScrollGridItem> item);

    const std::shared_ptr<ZRKScrollGridItem>& item() const { return m_item; }
    void setItem(std::shared_ptr<ZRKScrollGridItem> item);
    const std::shared_ptr<ui::Button>& button() const { return m_button; }
    const std::shared_ptr<ui::Label>& titleView() const { return m_titleView; }
    std::int64_t index() const { return m_index; }
    void setIndex(std::int64_t index) { m_index = index; }

    // The tap of the icon button: the item's action.
    void buttonPressed();
    // The part of the cell that shows something (icon and title), in the cell's coordinates.
    ui::Rect vaildRect() const;

    void layoutSubviews() override;
    std::string className() const override { return "ZRKScrollGridItemView"; }

private:
    std::shared_ptr<ZRKScrollGridItem> m_item;
    std::shared_ptr<ui::Button> m_button;
    std::shared_ptr<ui::Label> m_titleView;
    std::int64_t m_index = 0;
};

} // namespace school
