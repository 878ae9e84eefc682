/*
 * Specialises the shared text editor for the nickname: key "nick", a length check followed by an
 * emoji scan, and on err 0 the session, the circle cache and two notifications. The emoji scan
 * walks the text by grapheme clusters and looks only at each cluster's first one or two UTF-16
 * units.
 */
#include "me/EditNickViewControlle.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/CircleCache.h"
#include "common/widgets/Toast.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"

namespace school {

void EditNickViewControlle::viewWillDisappear(bool animated) {
    EditTextViewController::viewWillDisappear(animated);
    // The keyboard is dismissed however the editor leaves, the back button included.
    closeKeyboard();
}

double EditNickViewControlle::bottomHairlineOffset() const {
    return tfBackgroundView()->bounds().height();
}

bool EditNickViewControlle::stringContainsEmoji(const std::string& text) {
    const auto bounds = foundation::text::graphemeBoundaries(text);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::u16string units =
            foundation::text::toUtf16(std::string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]));
        if (units.empty()) continue;
        const char32_t u0 = units[0];
        const std::size_t n = units.size();
        // A high surrogate is combined with the next unit into a code point: D83D DE00 gives 0x3D
        // × 0x400 + 0x200 + 0x10000 = 0x1F600, which is inside the tested range.
        if (u0 >= 0xD800 && u0 <= 0xDBFF) {
            if (n < 2) continue;
            const char32_t c = (u0 - 0xD800) * 0x400 + (units[1] - 0xDC00) + 0x10000;
            if (c >= 0x1D000 && c <= 0x1F77F) return true;
        } else if (n >= 2) {
            if (units[1] == 0x20E3) return true;
        } else if ((u0 >= 0x2100 && u0 <= 0x27FF) || (u0 >= 0x2B05 && u0 <= 0x2B07) ||
                   (u0 >= 0x2934 && u0 <= 0x2935) || (u0 >= 0x3297 && u0 <= 0x3299) || u0 == 0xA9 ||
                   u0 == 0xAE || u0 == 0x2B1B || u0 == 0x2B1C || u0 == 0x2B50 || u0 == 0x2B55 ||
                   u0 == 0x3030 || u0 == 0x303D) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> EditNickViewControlle::refusal(const std::string& text) const {
    // The length check runs first, so a short text that also has emoji gets the length message.
    if (!Util::isValidNick(text)) return std::string("昵称长度要求为2～16个字");
    if (stringContainsEmoji(text)) return std::string("请勿输入特殊字符");
    return std::nullopt;
}

void EditNickViewControlle::apply(const std::string& value) {
    auto user = Util::getCurrentUserInfo();
    user->identity().nickname = value;
    toastChanged();
    if (auto nav = navigationController()) nav->popViewController(true);
    CircleCache::current().setOwnNick(foundation::Value(user->identity().uid), user->identity().nickname);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(kReloadNotification);
    center.post(kCircleNotification, foundation::Value(), foundation::Value(), this);
}

void EditNickViewControlle::refused() {
    Toast::makeToast(*view(), "昵称修改失败", 1.0, "center");
}

} // namespace school
