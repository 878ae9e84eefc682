#pragma once

#include "common/session/Notifications.h"
#include "me/EditTextViewController.h"

namespace school {

// The nickname editor: 2 to 16 UTF-16 units, no emoji. A change reaches the user's circle
// posts and comments in the cache, and the circle tab rebuilds from there.
class EditNickViewControlle : public EditTextViewController {
public:
    static constexpr const char* kCircleNotification = Notifications::kUpdateDatasource;

    using EditTextViewController::EditTextViewController;

    void viewWillDisappear(bool animated) override;

    // Whether a user-perceived character of the text is a pictograph, a keycap or one of the
    // symbol ranges that render as emoji.
    static bool stringContainsEmoji(const std::string& text);

protected:
    const char* key() const override { return "nick"; }
    double bottomHairlineOffset() const override;
    std::optional<std::string> refusal(const std::string& text) const override;
    const char* offlineMessage() const override { return "无法连接到网络，请稍后再试"; }
    const char* responseLog() const override { return "昵称修改HTTPS Response: %@"; }
    void fill(UpdateUserRequest& request, const std::string& value) const override { request.nick = value; }
    void apply(const std::string& value) override;
    void refused() override;
};

} // namespace school
