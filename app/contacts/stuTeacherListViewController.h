#pragma once

#include "contacts/RosterListViewController.h"

#include <memory>
#include <string>

namespace school {

// "我的老师": the teachers of one student (the own user, or a parent's bound student), each
// with the course taught. The answer's list is cached whole per student in StuTeacher, so
// the lists of different students stand side by side. An answer of "err" 5 keeps the cached
// list. A row opens the teacher's card.
class stuTeacherListViewController : public RosterListViewController {
public:
    static std::shared_ptr<stuTeacherListViewController> initWithGPID(std::string gpid);
    explicit stuTeacherListViewController(std::string gpid);

    const std::string& gpid() const { return m_gpid; }

    void sendRequestOFTeatcherList();
    void loadStuTeacherList();
    // Replaces the student's cached list.
    static void insertStuTeacher(const foundation::Value& list, const std::string& uid);

protected:
    std::vector<foundation::Value> cachedRecords() override;
    void sendRequest() override { sendRequestOFTeatcherList(); }
    void fillCell(ContTableViewCell& cell, const foundation::Value& record) override;
    void didChooseRecord(const foundation::Value& record) override;

private:
    std::string m_gpid;
};

} // namespace school
