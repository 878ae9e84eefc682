#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace school {

// The person card of a user. What it shows comes with the contacts; for now it is the screen
// a conversation opens from its menu, keeping the user's id and whether its send-message
// button is to lead back to the conversation below it.
class PersonDetailViewController : public ui::ViewController {
public:
    static std::shared_ptr<PersonDetailViewController> initWithUID(const std::string& uid);
    explicit PersonDetailViewController(std::string uid) : m_uid(std::move(uid)) {}

    const std::string& uid() const { return m_uid; }
    bool needBack() const { return m_needBack; }
    void setNeedBack(bool needBack) { m_needBack = needBack; }

private:
    std::string m_uid;
    bool m_needBack = false;
};

} // namespace school
