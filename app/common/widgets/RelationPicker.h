#pragma once

#include "platform/ui/PickerView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class TextField;
class View;
} // namespace ui

namespace school {

// The panel that slides up from the bottom of a screen with the list of relations to a
// student ("爸爸", "妈妈" ...), over a dimmed mask, for a screen where a parent states the
// relation (binding a student, a parent's sign-up). A row chosen goes into the screen's
// relation field at once; "完成" confirms the last row chosen and a tap on the mask closes
// the panel as it is. Main thread only; the screen owns it.
class RelationPicker : public std::enable_shared_from_this<RelationPicker>,
                       public ui::PickerViewDataSource,
                       public ui::PickerViewDelegate {
public:
    static constexpr double kRowHeight = 35;
    static constexpr double kAnimationDuration = 0.3;

    // The list, in its order.
    static const std::vector<std::string>& relations();

    // Sized by the main screen; the wheel is `pickerHeight` high.
    static std::shared_ptr<RelationPicker> create(double pickerHeight);

    // Slides the panel up over `host`: the field gives up the keyboard and, when empty, gets
    // the first relation; `alongside` runs inside the same animation.
    void open(ui::View& host, std::shared_ptr<ui::TextField> field, std::function<void()> alongside = {});
    // "完成": the row chosen since the picker was made goes into the field, then the panel closes.
    void makeSure();
    // Slides the panel down and takes it off its host; `alongside` runs inside the animation.
    void hide(std::function<void()> alongside = {});
    // What runs inside the hiding animation, also when the mask is tapped.
    void setHideAlongside(std::function<void()> alongside) { m_hideAlongside = std::move(alongside); }

    const std::optional<std::string>& selectedRelation() const { return m_selectedRelation; }
    const std::shared_ptr<ui::View>& maskView() const { return m_maskView; }
    const std::shared_ptr<ui::View>& supPickerView() const { return m_supPickerView; }
    const std::shared_ptr<ui::View>& smallView() const { return m_smallView; }
    const std::shared_ptr<ui::PickerView>& myPickerView() const { return m_myPickerView; }

    int numberOfRowsInComponent(ui::PickerView& pickerView, int component) override;
    std::optional<double> rowHeightForComponent(ui::PickerView& pickerView, int component) override;
    std::shared_ptr<ui::View> viewForRow(ui::PickerView& pickerView, int row, int component,
                                         std::shared_ptr<ui::View> reusingView) override;
    void didSelectRow(ui::PickerView& pickerView, int row, int component) override;

private:
    RelationPicker() = default;
    void build(double pickerHeight);

    std::shared_ptr<ui::View> m_maskView;
    std::shared_ptr<ui::View> m_supPickerView;
    std::shared_ptr<ui::View> m_smallView;
    std::shared_ptr<ui::PickerView> m_myPickerView;
    std::weak_ptr<ui::TextField> m_field;
    std::optional<std::string> m_selectedRelation;
    std::function<void()> m_hideAlongside;
};

} // namespace school
