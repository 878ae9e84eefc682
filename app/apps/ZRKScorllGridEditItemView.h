#pragma once

#include "apps/ZRKScrollGridItemView.h"
#include "platform/ui/ShakeAnimation.h"

#include <memory>

namespace ui {
class Button;
class LongPressGestureRecognizer;
} // namespace ui

namespace school {

// A cell of the editable grid. In edit mode an editable cell shakes and, when its item may be
// removed, shows a delete button at its icon's top left corner; a cell that is picked up looks
// lifted (a larger, paler icon) and holds still.
class ZRKScorllGridEditItemView : public ZRKScrollGridItemView {
public:
    static constexpr double kShakeAngle = 0.03;
    static constexpr double kShakeDuration = 0.1;

    explicit ZRKScorllGridEditItemView(std::shared_ptr<ZRKScrollGridItem> item);

    bool isEditing() const { return m_isEditing; }
    // Made at the first layout (or when edit mode needs it first).
    const std::shared_ptr<ui::Button>& buttonOfDelete();
    const std::shared_ptr<ui::LongPressGestureRecognizer>& longPressGestureRecognizer() const {
        return m_longPressGestureRecognizer;
    }
    void setLongPressGestureRecognizer(std::shared_ptr<ui::LongPressGestureRecognizer> recognizer) {
        m_longPressGestureRecognizer = std::move(recognizer);
    }

    // Edit mode for an editable item; other cells stay as they are.
    void startEditing();
    void endEditing();
    void showShakeAnimation();
    void removeShakeAnimation();
    bool isShaking() const { return m_shake.isRunning(); }
    // The shake's turn now, in radians.
    double shakeAngle() const { return m_shake.currentAngle(); }

    // Only whether the icon button takes touches: the cell's own look stays.
    void setEnabled(bool enabled) override;
    // Picked up: pale, still, a larger icon; put down while editing: shaking again.
    void setSelected(bool selected) override;
    // The cell takes no taps of its own (its icon button does), so that in edit mode a tap on
    // it reaches the grid.
    bool overridesAncestorTaps() const override { return false; }

    void layoutSubviews() override;
    void describeState(std::vector<std::string>& out) const override;
    std::string className() const override { return "ZRKScorllGridEditItemView"; }

private:
    std::shared_ptr<ui::LongPressGestureRecognizer> m_longPressGestureRecognizer;
    std::shared_ptr<ui::Button> m_buttonOfDelete;
    bool m_isEditing = false;
    bool m_iconTakesTouches = true;
    ui::ShakeAnimation m_shake{kShakeAngle, kShakeDuration};
};

} // namespace school
