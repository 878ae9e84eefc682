#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Label;

// The index bar at a table's right edge: one short title per line, centred in its height.
// A touch (or a drag) over a title chooses it.
class TableIndexView : public View {
public:
    explicit TableIndexView(const Rect& frame = {});

    void setTitles(std::vector<std::string> titles);
    const std::vector<std::string>& titles() const { return m_titles; }
    void setTextColor(const Color& color);
    void setChoiceHandler(std::function<void(int index)> handler) { m_onChoice = std::move(handler); }
    // The title under a point of this view, or -1.
    int indexAtPoint(Point point) const;

    std::string className() const override { return "TableIndexView"; }
    void layoutSubviews() override;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

    static constexpr double kWidth = 15;
    static constexpr double kLineHeight = 14;

private:
    double lineHeight() const;
    double top() const;
    void choose(const Touch& touch);

    std::vector<std::string> m_titles;
    std::vector<std::shared_ptr<Label>> m_labels;
    Color m_textColor = Color::rgb(0, 122, 255);
    std::function<void(int)> m_onChoice;
    int m_lastChoice = -1;
};

} // namespace ui
