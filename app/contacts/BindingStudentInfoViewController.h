#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
}

namespace school {

// "学生详情": one student bound to the signed-in parent, opened from the bound students with the
// student's record (`setStuInfo`). The person record ("/GetWantUser") fills the school, the class
// and the full name; "绑定情况" lists the student's guardians; "解除绑定" releases the binding at
// once ("/removebind") and, when it is done, has the bound students and the chat tab's groups
// reloaded and goes back.
class BindingStudentInfoViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 49;
    static constexpr const char* kManIcon = "ic_personal_information_man.png";
    static constexpr const char* kWomanIcon = "ic_personal_information_women.png";

    // The bound-student record ("uid", "xm").
    void setStuInfo(foundation::Value stuInfo) { m_stuInfo = std::move(stuInfo); }
    const foundation::Value& stuInfo() const { return m_stuInfo; }

    void viewDidLoad() override;
    void initMainView();
    // Asks for the student's person record, at once.
    void getUserInfo();
    void releaseBind();

    // What the person record gave; empty until it has come.
    const std::string& fullName() const { return m_xm; }
    const std::shared_ptr<ui::TableView>& table() const { return m_table; }
    // The gender icon of the header, made with it.
    const std::shared_ptr<ui::ImageView>& genderIcon() const { return m_genderIcon; }

    // --- Table
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    foundation::Value m_stuInfo;
    std::vector<std::vector<std::string>> m_lists;
    foundation::Value m_icon;
    std::string m_xm;
    foundation::Value m_xbm;
    foundation::Value m_school; // "xs" -> "xx"
    foundation::Value m_class;  // "xs" -> "bj"
    std::shared_ptr<ui::TableView> m_table;
    std::shared_ptr<ui::ImageView> m_genderIcon;
};

} // namespace school
