#pragma once

#include "contacts/RosterListViewController.h"

#include <memory>
#include <string>

namespace school {

// "我的家长": the guardians of a student, each with the relation to the student. Every
// guardian an answer names is inserted or replaced in JHRList by user id, never deleted, so
// a guardian removed on the server stays listed. A guardian without a name is listed as
// "匿名". A row opens the conversation with the guardian.
class SParentViewController : public RosterListViewController {
public:
    static constexpr const char* kAnonymous = "匿名";

    static std::shared_ptr<SParentViewController> initWihtUID(std::string uid);
    explicit SParentViewController(std::string uid);

    const std::string& uid() const { return m_uid; }

    void sendRequestOfLoadParentList();
    void loadjhrList();
    static void insertTojhrList(const foundation::Value& uid, const foundation::Value& xm,
                                const foundation::Value& xbm, const foundation::Value& relation,
                                const foundation::Value& status, const foundation::Value& icon);

protected:
    std::vector<foundation::Value> cachedRecords() override;
    void sendRequest() override { sendRequestOfLoadParentList(); }
    void fillCell(ContTableViewCell& cell, const foundation::Value& record) override;
    void didChooseRecord(const foundation::Value& record) override;
    bool deselectsAnimated() const override { return false; }

private:
    std::string m_uid;
};

} // namespace school
