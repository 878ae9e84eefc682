#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class Label;
}

namespace school {

class EmoticonLabel;

// A row of one person's timeline for a post without pictures: the day badge at the left and
// the text in a grey box, at most 62 points high. Built in code.
class STTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "id2";

    STTableViewCell();
    static std::shared_ptr<STTableViewCell> create() { return std::make_shared<STTableViewCell>(); }

    std::shared_ptr<ui::Label> dayLabel;
    std::shared_ptr<ui::Label> monthlabel;
    // Made on first use, at (76, 9, W − 95, 20) with 5-point insets; the post text is set with
    // setRawText(), its emoticons drawn.
    std::shared_ptr<EmoticonLabel> content();

    // The text's height (its emoticons taking their room) for the box's width plus its insets;
    // past 55 it is 62.
    float textHeight();
    static float capTextHeight(double measured);

    void layoutSubviews() override;
    std::string className() const override { return "STTableViewCell"; }

private:
    std::shared_ptr<EmoticonLabel> m_content;
};

} // namespace school
