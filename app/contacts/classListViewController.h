#pragma once

#include "contacts/RosterListViewController.h"
#include "platform/ui/ActionSheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace school {

// "班级学生": the students of one class, read from ClassStuList by the class asked for and
// stored under the class the answer names. Rows are inserted or replaced by the student's id
// and never deleted, so a student stands under the class whose answer named them last. The
// screen loads (and asks) as soon as it is made. A teacher who chooses a student is offered
// the student's card or the student's guardians; anyone else gets nothing.
class classListViewController : public RosterListViewController, public ui::ActionSheetDelegate {
public:
    static constexpr const char* kCellIdentifier = "CustomCellIdentifier";
    static constexpr double kRowHeight = 55;
    static constexpr const char* kNoListLog = "classList--学生列表是空的";

    // The class id as the classes list holds it (text); its integer value is sent.
    static std::shared_ptr<classListViewController> initWithClassID(std::string classID);
    explicit classListViewController(std::string classID);

    const std::string& classID() const { return m_classID; }

    void getClassStuList();
    void dataBaseSelect();
    static void insertDataWithclassID(const foundation::Value& classId, const foundation::Value& uid,
                                      const foundation::Value& xm, const foundation::Value& status,
                                      const foundation::Value& icon);

    // --- The teacher's choice
    void choose(const foundation::Value& record);
    void willPresentActionSheet(ui::ActionSheet& actionSheet) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

protected:
    std::vector<foundation::Value> cachedRecords() override;
    void sendRequest() override { getClassStuList(); }
    std::shared_ptr<ui::TableViewCell>
    cellForRecord(ui::TableView& tableView, const foundation::Value& record, int row, int rows) override;
    double rowHeight() const override { return kRowHeight; }
    bool hasPullToRefresh() const override { return false; }
    ui::Color backgroundColor() const override { return ui::Color::rgb(239, 239, 244); }
    ui::View& waitHost() override { return *listtable(); }
    void didChooseRecord(const foundation::Value& record) override { choose(record); }

private:
    std::string m_classID;
    // The chosen student: the id as an integer, and the name.
    std::int64_t m_chosenUid = 0;
    std::string m_chosenName;
};

} // namespace school
