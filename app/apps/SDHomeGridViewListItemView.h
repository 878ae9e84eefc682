#pragma once

#include "apps/SDHomeGridItemModel.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace ui {
class GestureRecognizer;
class LongPressGestureRecognizer;
} // namespace ui

namespace school {

class SDHomeGridViewListItemViewButton;

// One tile of the draggable home grid: a button over the whole cell with the app's icon and
// name. A tile that is lifted, or was left where it was lifted, has the lifted look (grey,
// hidenIcon false) until the grid clears it.
class SDHomeGridViewListItemView : public ui::View {
public:
    static constexpr const char* kPlaceholderImage = "ic_defualte.png";

    explicit SDHomeGridViewListItemView(const ui::Rect& frame = {});
    static std::shared_ptr<SDHomeGridViewListItemView> create(const ui::Rect& frame = {});

    const SDHomeGridItemModel& itemModel() const { return m_itemModel; }
    // The name on the button; the icon loads from the record's picture address.
    void setItemModel(SDHomeGridItemModel model);
    bool hidenIcon() const { return m_hidenIcon; }
    void setHidenIcon(bool hidden) { m_hidenIcon = hidden; }
    bool buttonEnable() const;
    void setButtonEnable(bool enabled);
    const std::shared_ptr<SDHomeGridViewListItemViewButton>& button() const { return m_button; }

    std::function<void(ui::GestureRecognizer&)> itemLongPressedOperationBlock;
    std::function<void(SDHomeGridViewListItemView&)> buttonClickedOperationBlock;

    void itemLongPressed(ui::GestureRecognizer& recognizer);
    void buttonClicked();

    void layoutSubviews() override;
    std::string className() const override { return "SDHomeGridViewListItemView"; }

private:
    // The button and the long press, once the cell is owned (weak references need an owner).
    void initialization();

    SDHomeGridItemModel m_itemModel;
    std::shared_ptr<SDHomeGridViewListItemViewButton> m_button;
    std::shared_ptr<ui::LongPressGestureRecognizer> m_longPress;
    bool m_hidenIcon = true;
};

} // namespace school
