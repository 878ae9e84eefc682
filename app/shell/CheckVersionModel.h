#pragma once

#include "platform/net/HttpResponse.h"
#include "platform/ui/AlertView.h"

#include <functional>
#include <memory>
#include <string>

namespace school {

// Asks the API server, once per start, whether this version may still be used. The answer
// lets the log-in go on ("fillInLastLoginData"), offers an update the user may decline, or
// demands one.
class CheckVersionModel : public ui::AlertViewDelegate,
                          public std::enable_shared_from_this<CheckVersionModel> {
public:
    static constexpr int kOptionalUpdateTag = 1111;
    static constexpr int kForcedUpdateTag = 2222;
    // Posted when the check ends without letting the log-in go on and without demanding an
    // update (a status it does not know, or the user went to the update page), so that the
    // log-in screen does not stay behind its wait view.
    static constexpr const char* kCheckEndedWithoutLoginNotification = "versionCheckEndedWithoutLogin";

    // The one instance (the environment's), made on first use.
    static std::shared_ptr<CheckVersionModel> sharedModel();

    // Keeps the callback (never called) and starts the check.
    static void checkVersioinWith(std::function<void()> completion);
    void checkVersion();

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int buttonIndex) override;

    const std::string& strVersionsUrl() const { return m_strVersionsUrl; }
    const std::shared_ptr<ui::AlertView>& tip() const { return m_tip; }

private:
    void answered(const net::HttpResponse& response);
    void showTip(const std::string& message, std::optional<std::string> cancel,
                 std::vector<std::string> others, int tag);
    void openUpdateAddress() const;

    std::function<void()> m_completion;
    std::string m_strVersionsUrl;
    std::shared_ptr<ui::AlertView> m_tip;
};

} // namespace school
