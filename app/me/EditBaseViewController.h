#pragma once

#include "common/session/Notifications.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class ProgressHUD;
}

namespace school {

// What the personal centre's field editors share: the value being edited ("nick", "xm" or
// "xbm" in valueDic), the opener they were given, and the wait indicator over the editor
// while its change is sent.
class EditBaseViewController : public ui::ViewController {
public:
    static constexpr const char* kReloadNotification = Notifications::kEditInfoReloadData;

    explicit EditBaseViewController(foundation::Value valueDic, std::shared_ptr<void> delegate = nullptr)
        : m_valueDic(std::move(valueDic)), m_delegate(std::move(delegate)) {}

    const foundation::Value& valueDic() const { return m_valueDic; }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return m_HUD; }

protected:
    void waitViewShow();
    void waitViewHide();
    // The toast of an applied change, on the key window since the editor is leaving.
    static void toastChanged();

    foundation::Value m_valueDic;
    // The opener; held, never called.
    std::shared_ptr<void> m_delegate;
    std::shared_ptr<ui::ProgressHUD> m_HUD;
};

} // namespace school
