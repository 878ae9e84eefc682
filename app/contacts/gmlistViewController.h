#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace school {

// The group screen ("群资料"): the group's record and its members. What it shows comes with
// the contacts; for now it is the screen a group conversation opens from its menu, keeping
// the group's id.
class gmlistViewController : public ui::ViewController {
public:
    static std::shared_ptr<gmlistViewController> initWithGPID(const std::string& gpid);
    explicit gmlistViewController(std::string gpid);

    const std::string& gpid() const { return m_gpid; }

private:
    std::string m_gpid;
};

} // namespace school
