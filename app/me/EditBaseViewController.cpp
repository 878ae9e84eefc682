/*
 * Shows and hides the editors' single wait indicator and toasts an applied change.
 */
#include "me/EditBaseViewController.h"

#include "common/widgets/AccountLook.h"
#include "common/widgets/Toast.h"
#include "platform/ui/ProgressHUD.h"

namespace school {

void EditBaseViewController::waitViewShow() {
    // Any earlier indicator is hidden first, so two never stack.
    if (m_HUD) m_HUD->hide(false);
    m_HUD = AccountLook::showSendingIndicator(*view());
}

void EditBaseViewController::waitViewHide() {
    AccountLook::hideIndicator(m_HUD);
}

void EditBaseViewController::toastChanged() {
    Toast::makeToastOnKeyWindow("修改成功", 2.0, "bottom");
}

} // namespace school
