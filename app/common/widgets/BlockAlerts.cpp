/*
 * Attaches button-index callbacks to alerts and action sheets by storing the block in the
 * control's own handler. Showing with a block clears the delegate first, so taps reach only the
 * block. Without a block, whatever delegate or handler the control already has stays in place.
 */
#include "common/widgets/BlockAlerts.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"

#include <algorithm>

namespace school {

void AlertViewBlock::showWithBlock(ui::AlertView& alert, ButtonIndexBlock block) {
    // An empty block leaves both the delegate and any earlier handler untouched.
    if (block) {
        // The alert reports to the block alone, as its own delegate would.
        alert.setDelegate(std::shared_ptr<ui::AlertViewDelegate>());
        alert.setClickedButtonHandler(std::move(block));
    }
    alert.show();
}

std::shared_ptr<ui::ActionSheet>
ActionSheetBlock::actionSheetCancleTitle(const std::string& cancelTitle,
                                         const std::optional<std::vector<std::string>>& otherButtonTitles) {
    std::vector<std::string> titles;
    if (otherButtonTitles) {
        // Titles beyond kMaxOtherTitles are dropped, e.g. 300 titles give 240 buttons; an absent
        // list gives only the cancel button.
        const std::size_t n = std::min(otherButtonTitles->size(), kMaxOtherTitles);
        titles.assign(otherButtonTitles->begin(), otherButtonTitles->begin() + std::ptrdiff_t(n));
    }
    return std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, cancelTitle, std::nullopt,
                                             std::move(titles));
}

std::shared_ptr<ui::ActionSheet>
ActionSheetBlock::actionSheetCancleTitle(const std::string& cancelTitle,
                                         const std::optional<std::vector<std::string>>& otherButtonTitles,
                                         ButtonIndexBlock select) {
    // The handler is set but the sheet is not shown, leaving placement to the caller.
    auto sheet = actionSheetCancleTitle(cancelTitle, otherButtonTitles);
    setSelectBlock(*sheet, std::move(select));
    return sheet;
}

ButtonIndexBlock ActionSheetBlock::selectBlock(const ui::ActionSheet& sheet) {
    return sheet.clickedButtonHandler();
}

void ActionSheetBlock::setSelectBlock(ui::ActionSheet& sheet, ButtonIndexBlock block) {
    sheet.setClickedButtonHandler(std::move(block));
}

// Same order as showWithBlock: the delegate is cleared before the handler is set, then the sheet
// is shown in the view.
void ActionSheetBlock::showInView(ui::ActionSheet& sheet, ui::View& view, ButtonIndexBlock block) {
    if (block) {
        sheet.setDelegate(std::shared_ptr<ui::ActionSheetDelegate>());
        sheet.setClickedButtonHandler(std::move(block));
    }
    sheet.showInView(view);
}

} // namespace school
