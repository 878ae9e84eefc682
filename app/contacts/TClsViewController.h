#pragma once

#include "contacts/RosterListViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace school {

// "我的代课班级": the classes the signed-in teacher teaches, one row per class and course, so
// a class taught in two courses is listed twice. BJList holds the last answer with classes
// (replaced whole); an answer of "err" 5 empties it, one with an empty list keeps it. The
// letter index always offers its 27 titles. A row opens the class's students.
class TClsViewController : public RosterListViewController {
public:
    static constexpr const char* kCellIdentifier = "stuParentList";
    static constexpr double kRowHeight = 55;
    static constexpr double kLineHeight = 0.4;
    // The lines a filling puts into a cell, taken out by the next one.
    static constexpr int kLineTag = 5401;

    TClsViewController();

    void getTeacherClass();
    void loadbjList();
    static void insertTobjList(const foundation::Value& bjId, const foundation::Value& bjmc,
                               const foundation::Value& kcId, const foundation::Value& kcmc);
    // The cache becomes the answer's classes, all of them or none.
    static void replaceClasses(const foundation::Value& list);

protected:
    std::vector<foundation::Value> cachedRecords() override;
    void sendRequest() override { getTeacherClass(); }
    std::shared_ptr<ui::TableViewCell>
    cellForRecord(ui::TableView& tableView, const foundation::Value& record, int row, int rows) override;
    double rowHeight() const override { return kRowHeight; }
    bool offersIndexAlways() const override { return true; }
    ui::View& waitHost() override { return *listtable(); }
    void didChooseRecord(const foundation::Value& record) override;
};

} // namespace school
