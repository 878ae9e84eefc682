#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class Button;
class ImageView;
class Label;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton
};
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

// One row of a table. The standard styles lay out a text label, a detail label and an
// image view (made on first access); custom cells put their own views into contentView.
// A cell with a reuse identifier goes back to its table's pool when it scrolls away and
// is handed out again by dequeueReusableCellWithIdentifier (after prepareForReuse).
class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    ~TableViewCell() override;

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    std::shared_ptr<View> contentView() const { return m_contentView; }
    std::shared_ptr<Label> textLabel();
    // Null for the default style, which has no detail.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Replaces the standard accessory when set.
    std::shared_ptr<View> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { m_selectionStyle = style; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    std::shared_ptr<View> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown while selected or highlighted (a grey fill unless set; never with style None).
    std::shared_ptr<View> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets& insets) { m_separatorInset = insets; }

    // Called before the table hands the cell out again: reset what rows set.
    virtual void prepareForReuse();

    bool isShowingDeleteConfirmation() const { return m_deleteButton != nullptr; }
    std::shared_ptr<Button> deleteConfirmationButton() const { return m_deleteButton; }

    void layoutSubviews() override;
    std::string className() const override { return "TableViewCell"; }
    void describeState(std::vector<std::string>& out) const override;

    static constexpr double kAccessoryWidth = 33;

private:
    friend class TableView;
    void showDeleteConfirmation(std::shared_ptr<Button> button);
    void hideDeleteConfirmation();
    // The table's separator line at the bottom (and at the top of a grouped section).
    void setSeparators(bool bottom, double bottomInset, bool top, const Color& color);
    void updateSelectionLook();
    void layoutStandardViews(const Rect& content);

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType = TableViewCellAccessoryType::None;
    std::shared_ptr<View> m_accessoryView;
    std::shared_ptr<View> m_standardAccessory;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Default;
    bool m_selected = false;
    bool m_highlighted = false;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    std::shared_ptr<View> m_defaultSelectedBackground;
    EdgeInsets m_separatorInset{0, 15, 0, 0};
    std::shared_ptr<View> m_bottomSeparator;
    std::shared_ptr<View> m_topSeparator;
    std::shared_ptr<Button> m_deleteButton;
};

} // namespace ui
