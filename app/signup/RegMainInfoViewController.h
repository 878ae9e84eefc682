#pragma once

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
}

namespace school {

// "信息确认": the first step of the sign-up, opened by the scan screen once an activation
// code is found. It shows whom the code stands for (the record the scan left in the session's
// scanAnswer) and "注册" opens the next step of the user type: the password for a student,
// the phone number for a teacher, the relation for a parent.
class RegMainInfoViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "信息确认";
    static constexpr double kFooterHeight = 100;

    // The "type" of the activation record's "info": 1 parent, 2 teacher, 4 student.
    void setStatusType(int type) { m_statusType = type; }
    int statusType() const { return m_statusType; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // "注册", by the button's tag.
    void regBtnPressed(const ui::Button& button);
    // "点击此处": the help page.
    void gotoHelp();

    const std::vector<std::string>& dataArray() const { return m_dataArray; }
    const std::vector<std::string>& receiveDataArray() const { return m_receiveDataArray; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& tableView, int section) override;

private:
    void addHelpLine();

    int m_statusType = 0;
    std::vector<std::string> m_dataArray;
    std::vector<std::string> m_receiveDataArray;
    std::shared_ptr<ui::TableView> m_tableView;
};

} // namespace school
