/*
 * Adds edit-mode behaviour to a grid cell: a hidden delete button made on first use, a shake
 * animation and the look of a picked-up cell. The grid calls startEditing and endEditing to show
 * or hide the delete button and the shake, and setSelected when a cell is picked up or put down.
 * setEnabled switches whether the icon button takes touches. layoutSubviews applies that flag
 * again and places the delete button relative to the icon button on every pass.
 */
#include "apps/ZRKScorllGridEditItemView.h"

#include "apps/ZRKScrollGridItem.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"

namespace school {

ZRKScorllGridEditItemView::ZRKScorllGridEditItemView(std::shared_ptr<ZRKScrollGridItem> item)
    : ZRKScrollGridItemView(std::move(item)) {}

const std::shared_ptr<ui::Button>& ZRKScorllGridEditItemView::buttonOfDelete() {
    if (!m_buttonOfDelete) {
        m_buttonOfDelete = ui::Button::create(ui::ButtonType::Custom);
        // The button carries the item's tag, or 0 when the cell has no item.
        m_buttonOfDelete->setTag(static_cast<int>(item() ? item()->tag : 0));
        m_buttonOfDelete->setBackgroundImage(graphics::Image::named("ic_delete.png"),
                                             ui::ControlState::Normal);
        m_buttonOfDelete->setHidden(true);
    }
    return m_buttonOfDelete;
}

void ZRKScorllGridEditItemView::layoutSubviews() {
    ZRKScrollGridItemView::layoutSubviews();
    if (button()) button()->setUserInteractionEnabled(m_iconTakesTouches);
    const auto& remove = buttonOfDelete();
    remove->setFrame({2, 2, 15, 15});
    const ui::Rect icon = button() ? button()->frame() : ui::Rect{};
    remove->setCenter({icon.x() + 54, icon.y() + 11});
    addSubview(remove);
}

void ZRKScorllGridEditItemView::setEnabled(bool enabled) {
    m_iconTakesTouches = enabled;
    if (button()) button()->setUserInteractionEnabled(enabled);
}

void ZRKScorllGridEditItemView::setSelected(bool selected) {
    ZRKScrollGridItemView::setSelected(selected);
    if (button()) button()->setHighlighted(selected);
    if (selected) {
        setAlpha(0.6);
        removeShakeAnimation();
    } else if (m_isEditing) {
        setAlpha(1.0);
        showShakeAnimation();
    }
    setNeedsLayout();
}

void ZRKScorllGridEditItemView::startEditing() {
    // Cells with no item, or whose item is not editable, ignore edit mode; a second call while
    // already editing does nothing.
    if (m_isEditing || !item() || !item()->isEditable) return;
    m_isEditing = true;
    if (item()->isRemoveable) buttonOfDelete()->setHidden(false);
    showShakeAnimation();
}

void ZRKScorllGridEditItemView::endEditing() {
    m_isEditing = false;
    buttonOfDelete()->setHidden(true);
    removeShakeAnimation();
}

void ZRKScorllGridEditItemView::showShakeAnimation() {
    m_shake.start();
}

void ZRKScorllGridEditItemView::removeShakeAnimation() {
    m_shake.stop();
}

void ZRKScorllGridEditItemView::describeState(std::vector<std::string>& out) const {
    ZRKScrollGridItemView::describeState(out);
    if (isShaking()) out.push_back("shaking");
}

} // namespace school
