#pragma once

#include "me/EditTextViewController.h"

namespace school {

// The full-name editor (parents only): 2 to 16 ideographs, or 2 to 32 Latin letters and
// spaces. A change reaches the user's circle posts in the cache.
class EditXmViewController : public EditTextViewController {
public:
    using EditTextViewController::EditTextViewController;

protected:
    const char* key() const override { return "xm"; }
    double bottomHairlineOffset() const override;
    std::optional<std::string> refusal(const std::string& text) const override;
    const char* offlineMessage() const override { return "无法连接到服务器，请稍后再试"; }
    const char* responseLog() const override { return "姓名修改HTTPS Response: %@"; }
    // The gender is not sent with a full name.
    void fill(UpdateUserRequest& request, const std::string& value) const override {
        request.xm = value;
        request.xbm.reset();
    }
    void apply(const std::string& value) override;
    void refused() override;
};

} // namespace school
