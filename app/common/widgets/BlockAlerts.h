#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActionSheet;
class AlertView;
class View;
} // namespace ui

namespace school {

// Reports the index of the touched button to a callback kept in the alert or sheet itself.
using ButtonIndexBlock = std::function<void(int buttonIndex)>;

class AlertViewBlock {
public:
    AlertViewBlock() = delete;
    // With a block: the alert forgets its delegate and reports to the block instead.
    // Without one: the alert shows as it is.
    static void showWithBlock(ui::AlertView& alert, ButtonIndexBlock block);
};

class ActionSheetBlock {
public:
    ActionSheetBlock() = delete;
    static constexpr std::size_t kMaxOtherTitles = 240;

    // A sheet without title and delegate: one button per title (the first 240), then the
    // cancel button.
    static std::shared_ptr<ui::ActionSheet>
    actionSheetCancleTitle(const std::string& cancelTitle,
                           const std::optional<std::vector<std::string>>& otherButtonTitles);
    // The same, reporting to the block; the caller shows it.
    static std::shared_ptr<ui::ActionSheet>
    actionSheetCancleTitle(const std::string& cancelTitle,
                           const std::optional<std::vector<std::string>>& otherButtonTitles,
                           ButtonIndexBlock select);
    static ButtonIndexBlock selectBlock(const ui::ActionSheet& sheet);
    static void setSelectBlock(ui::ActionSheet& sheet, ButtonIndexBlock block);
    // As AlertViewBlock::showWithBlock, shown over the view's window.
    static void showInView(ui::ActionSheet& sheet, ui::View& view, ButtonIndexBlock block);
};

} // namespace school
