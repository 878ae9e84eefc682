/*
 * Specialises the shared text editor for the full name: key "xm" and one validity check. On err 0
 * the session and the circle cache take the name and the reload notification is posted.
 */
#include "me/EditXmViewController.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/CircleCache.h"
#include "common/widgets/Toast.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

namespace school {

double EditXmViewController::bottomHairlineOffset() const {
    // The bottom line starts half a point above the strip's bottom edge.
    return tfBackgroundView()->bounds().height() - 0.5;
}

std::optional<std::string> EditXmViewController::refusal(const std::string& text) const {
    if (Util::isValidXm(text)) return std::nullopt;
    return std::string("请输入有效的真实姓名，长度为2～16个汉字或2～32个字母");
}

void EditXmViewController::apply(const std::string& value) {
    auto user = Util::getCurrentUserInfo();
    user->identity().xm = value;
    toastChanged();
    if (auto nav = navigationController()) nav->popViewController(true);
    // Unlike the nickname editor, this one posts no circle notification after the cache update.
    CircleCache::current().setOwnFullName(foundation::Value(user->identity().uid), user->identity().xm);
    foundation::NotificationCenter::defaultCenter().post(kReloadNotification);
}

void EditXmViewController::refused() {
    // The service kept the old name: nothing is stored and the user may try again.
    Toast::makeToast(*view(), "本次操作失败，请重试");
}

} // namespace school
