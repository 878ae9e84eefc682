#pragma once

#include "platform/ui/AlertView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class Label;
}

namespace school {

// The "me" tab's root screen: a header with the own head picture, nickname, full name and
// user-type badges, rows that open the account screens (personal centre, password change,
// the binding of students for parents, help, about, message settings), and the log-out row
// behind a confirmation. Everything it shows comes from the session record; it sends no
// request. The row lists follow the user type of the moment the view loads; a new log-in
// makes a new main tab bar and with it a new screen.
//
// After a tap on a row the table takes no touches until the screen shows again or the
// confirmation is answered, so that a second tap pushes no second screen.
class MeMainViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::AlertViewDelegate {
public:
    static constexpr double kHeaderRowHeight = 65;
    static constexpr double kHeadSize = 45;
    static constexpr double kSectionHeaderHeight = 20;
    static constexpr double kTopInsetLimit = 20;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell,
                         const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    // What a row of sections 1 to 3 opens; the rows follow this order, the binding row for
    // parents only.
    enum class Row { PersonalCentre, Password, Binding, Help, About, Settings };

    const std::shared_ptr<ui::TableView>& funcList() const { return m_funcList; }
    const std::vector<std::string>& funcNames() const { return m_funcNames; }
    const std::shared_ptr<ui::Label>& nicknameLab() const { return m_nicknameLab; }
    const std::shared_ptr<ui::Label>& nameLab() const { return m_nameLab; }
    const std::shared_ptr<ui::Label>& logoutLab() const { return m_logoutLab; }

private:
    // Whether the session's user type has the parent bit, read anew each time.
    static bool isParent();
    // The position in the row lists that a row of sections 1 to 3 shows.
    static int listPosition(const ui::IndexPath& indexPath);
    void configureProfile(ui::TableViewCell& cell);
    void keepLastRowClearOfTheTabBar();
    void configureFunction(ui::TableViewCell& cell, const ui::IndexPath& indexPath);
    void configureLogOut(ui::TableViewCell& cell);
    void addEdgeLines(ui::TableViewCell& cell, const ui::IndexPath& indexPath, double rowHeight);
    void open(Row row);
    void showLogOutConfirmation();

    std::shared_ptr<ui::TableView> m_funcList;
    std::vector<std::shared_ptr<graphics::Image>> m_funcPics;
    std::vector<Row> m_rows;
    std::vector<std::string> m_funcNames;
    std::shared_ptr<ui::Label> m_nicknameLab;
    std::shared_ptr<ui::Label> m_nameLab;
    std::shared_ptr<ui::Label> m_logoutLab;
    // The log-out row while its confirmation is open.
    std::optional<ui::IndexPath> m_tuiChuindex;
};

} // namespace school
