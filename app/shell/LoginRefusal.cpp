/*
 * Maps a refused log-in answer's state to the refusal alert's message, and shows that alert.
 */
#include "shell/LoginRefusal.h"

#include "platform/ui/AlertView.h"
#include "shell/MainTabBarViewController.h"

#include <memory>

namespace school {

std::string LoginRefusal::message(const core::Result<LoginRequest::Answer>& answer, bool remembered) {
    if (!answer) return "登录失败，请重试";
    switch (answer->state) {
    case 9:
        return remembered ? MainTabBarViewController::kPasswordChangedMessage : "帐号或密码错误,请重新输入";
    case 10:
        return "帐号不存在,请重新输入";
    case 11:
        return "帐号已被禁用";
    default:
        // Any state not handled here leaves the alert's message empty.
        return "";
    }
}

void LoginRefusal::show(const std::string& message) {
    // Passed no delegate, so nothing here hears the button.
    std::make_shared<ui::AlertView>("登录失败", message, nullptr, "确定")->show();
}

} // namespace school
