#pragma once

#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class PickerView;

// The rows of a picker. The picker shows one component (component 0).
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView& /*pickerView*/) { return 1; }
    virtual int numberOfRowsInComponent(PickerView& pickerView, int component) = 0;
};

// What a picker asks of its delegate and tells it. Every call has a default.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<double> rowHeightForComponent(PickerView& /*pickerView*/, int /*component*/) {
        return std::nullopt;
    }
    // The row's text, shown centred when the delegate gives no view.
    virtual std::optional<std::string> titleForRow(PickerView& /*pickerView*/, int /*row*/,
                                                   int /*component*/) {
        return std::nullopt;
    }
    // The row's view. `reusingView` is a view of a row that left the wheel (null when none waits):
    // the delegate may fill it and give it back.
    virtual std::shared_ptr<View> viewForRow(PickerView& /*pickerView*/, int /*row*/, int /*component*/,
                                             std::shared_ptr<View> /*reusingView*/) {
        return nullptr;
    }
    // A person turned the wheel to another row.
    virtual void didSelectRow(PickerView& /*pickerView*/, int /*row*/, int /*component*/) {}
};

// A wheel of rows: the selected row stands in the band across the middle, the rows before and
// after it above and below, as many as the picker's height shows. Dragging turns the wheel and
// the row that comes to rest in the band is selected; a tap on a row turns it into the band.
// Either tells the delegate when the selected row changes; selectRow does not. Rows that leave
// the wheel wait to be offered again as `reusingView`.
class PickerView : public View {
public:
    static constexpr double kDefaultRowHeight = 32;

    explicit PickerView(const Rect& frame = {});
    static std::shared_ptr<PickerView> create(const Rect& frame = {}) {
        return std::make_shared<PickerView>(frame);
    }

    // Both held weakly.
    template <class T> void setDataSource(const std::shared_ptr<T>& dataSource) {
        m_dataSource = std::dynamic_pointer_cast<PickerViewDataSource>(dataSource);
        reloadAllComponents();
    }
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<PickerViewDelegate>(delegate);
        reloadAllComponents();
    }

    // Asks for the rows again; the selection stays where it can.
    void reloadAllComponents();
    int numberOfRowsInComponent(int component) const;
    double rowHeight() const { return m_rowHeight; }
    // -1 while there are no rows.
    int selectedRowInComponent(int component) const;
    void selectRow(int row, int component, bool animated);
    // The view showing the row, or null when the row is out of sight.
    std::shared_ptr<View> viewForRow(int row, int component) const;

    std::shared_ptr<View> hitTest(Point point) override;
    void layoutSubviews() override;
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "PickerView"; }
    void describeState(std::vector<std::string>& out) const override;

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

protected:
    void boundsSizeDidChange(Size oldSize) override;

private:
    // The centre of a row, the wheel turned by the drag.
    double rowCentre(int row) const;
    void placeRows();
    void retireAll();
    void selectFromUser(int row);

    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    int m_rows = 0;
    int m_selected = -1;
    double m_rowHeight = kDefaultRowHeight;
    std::map<int, std::shared_ptr<View>> m_shown;
    std::vector<std::shared_ptr<View>> m_reusable;
    double m_touchStartY = 0;
    double m_drag = 0;
    bool m_dragging = false;
};

} // namespace ui
