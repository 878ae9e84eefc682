#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class Label;
}

namespace school {

// A row of the sign-up's information confirmation: a label and its value side by side.
class RegMainInfoViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "RegMainInfoViewCell";

    explicit RegMainInfoViewCell(double width);

    const std::shared_ptr<ui::Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return m_contentLabel; }

    std::string className() const override { return "RegMainInfoViewCell"; }

private:
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_contentLabel;
};

} // namespace school
