#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace school {

// "学生信息": confirms the binding of the student an activation code stands for.
class BingNewStuViewController : public ui::ViewController {
public:
    void setMsgDict(foundation::Value msgDict) { m_msgDict = std::move(msgDict); }
    const foundation::Value& msgDict() const { return m_msgDict; }
    void viewDidLoad() override { setTitle("学生信息"); }

private:
    foundation::Value m_msgDict;
};

} // namespace school
