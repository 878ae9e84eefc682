/*
 * Lists the students bound to the signed-in parent, in sections by index letter. initData
 * normalises UserData's bindStuArray in place and builds the sections from it. reloadTab shows an
 * empty state when there are no letters. A tap keeps the row in m_chosen and opens an action
 * sheet; the sheet's dismissal pushes either the student's detail or the student's teacher list.
 * The section index remembers its last hit in an app-wide instance.
 */
#include "contacts/PBDStuListViewController.h"

#include "common/environment/AppEnvironment.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/ViewHelpers.h"
#include "contacts/PersonDetailViewController.h"
#include "contacts/RosterListViewController.h"
#include "contacts/stuTeacherListViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

#include <algorithm>

namespace school {

using foundation::Value;

namespace {

// Reuse identifier for ContactsTableViewCell rows.
constexpr const char* kCell = "stuParentList";

// The section the index last led to, kept once for the program's run, as the list is left
// and opened again.
struct LastIndexedSection {
    int section = 0;
};

int& lastIndexedSection() {
    // Returns a reference into the app environment's instance, so writes through it last beyond
    // this controller.
    return AppEnvironment::current().instance<LastIndexedSection>()->section;
}

} // namespace

void PBDStuListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("我绑定的学生");
    // The table is made before reloadTab, which shows the empty state on it, and the sections are
    // built before either is asked for.
    initMainView();
    initData();
    reloadTab();
}

void PBDStuListViewController::initMainView() {
    const ui::Size screen = ui::Screen::main().size();
    m_table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64},
                                              ui::TableViewStyle::Plain);
    // This controller is both the data source and the delegate.
    m_table->setDataSource(sharedAs<PBDStuListViewController>());
    m_table->setDelegate(sharedAs<PBDStuListViewController>());
    m_table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_table->setSectionIndexBackgroundColor(ui::Color::clear());
    view()->addSubview(m_table);
    setAutomaticallyAdjustsScrollViewInsets(false);
    ViewHelpers::cleanClear(*m_table);
}

void PBDStuListViewController::initData() {
    auto user = Util::getCurrentUserInfo();
    // Anything other than an array is replaced by an empty one, so the loop and the sections see
    // an empty list.
    if (!user->identity().bindStuArray.isArray()) user->identity().bindStuArray = Value(foundation::Array{});
    foundation::Array records;
    for (const Value& record : user->identity().bindStuArray.items()) {
        Value kept = record;
        // Records that are not dictionaries are kept unchanged.
        if (kept.isDictionary()) {
            ContactsImages::rememberIconKey(kept["icon"], kept["uid"]);
            // The name is written back, so that other screens list the student the same way.
            if (kept["xm"].stringValue().empty()) kept.set("xm", Value("匿名"));
        }
        records.push_back(std::move(kept));
    }
    user->identity().bindStuArray = Value(std::move(records));
    m_sections = LetterSections::of(user->identity().bindStuArray, "xm");
}

void PBDStuListViewController::reloadTab() {
    // No letters means no students, so the empty state covers the table.
    if (m_sections.indexLetters.empty())
        m_emptyState.show(*m_table);
    else
        m_emptyState.hide();
}

// --- Table

int PBDStuListViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(m_sections.indexLetters.size());
}

int PBDStuListViewController::numberOfRowsInSection(ui::TableView&, int section) {
    // Out-of-range sections report 0 rows.
    if (section < 0 || static_cast<std::size_t>(section) >= m_sections.records.size()) return 0;
    return static_cast<int>(m_sections.records[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell>
PBDStuListViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<ContactsTableViewCell>(tableView.dequeueReusableCellWithIdentifier(kCell));
    // A reused cell carries the previous row's lines, so all three are set on every fill. Row 0
    // gets the top line; the last row gets the long bottom line and the others the short one.
    if (!cell) cell = std::make_shared<ContactsTableViewCell>(kCell);
    const auto& group = m_sections.records[static_cast<std::size_t>(indexPath.section)];
    const int rows = static_cast<int>(group.size());
    cell->topLine->setHidden(indexPath.row != 0);
    cell->shortBottomLine->setHidden(indexPath.row == rows - 1);
    cell->longBottomLine->setHidden(indexPath.row != rows - 1);
    const Value& record = group[static_cast<std::size_t>(indexPath.row)];
    // Falls back to "ic_head.png" as the default picture.
    ContactsImages::loadHeadPicture(cell->iconImage, record["icon"], "ic_head.png");
    cell->nameLabel->setText(record["xm"].stringValue());
    return cell;
}

std::optional<std::string> PBDStuListViewController::titleForHeaderInSection(ui::TableView&, int section) {
    if (section < 0 || static_cast<std::size_t>(section) >= m_sections.indexLetters.size())
        return std::nullopt;
    return m_sections.indexLetters[static_cast<std::size_t>(section)];
}

// When there are students, the full title list from RosterListViewController is shown, not just
// the letters present; sectionForSectionIndexTitle maps titles that have no section.
std::vector<std::string> PBDStuListViewController::sectionIndexTitlesForTableView(ui::TableView&) {
    if (m_sections.indexLetters.empty()) return {};
    return RosterListViewController::indexTitles();
}

int PBDStuListViewController::sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int) {
    const auto& letters = m_sections.indexLetters;
    // Example with letters {A, L, W}: "L" returns 1 and remembers it. "B" then returns the
    // remembered 1. If the remembered value were 5 from a longer list, "B" would return 2, the
    // last section. With no letters the result is 0.
    const auto at = std::find(letters.begin(), letters.end(), title);
    int& last = lastIndexedSection();
    if (at != letters.end()) {
        last = static_cast<int>(at - letters.begin());
        return last;
    }
    // The remembered section may belong to an earlier, longer list.
    if (last >= 0 && last < static_cast<int>(letters.size())) return last;
    return std::max(0, static_cast<int>(letters.size()) - 1);
}

std::optional<double> PBDStuListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath&) {
    return kRowHeight;
}

void PBDStuListViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                       const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Kept because the sheet's dismissal reports only a button index.
    m_chosen = indexPath;
    m_sheet = std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, "取消", "学生的个人信息",
                                                std::vector<std::string>{"学生的教师信息"});
    m_sheet->setDelegate(sharedAs<PBDStuListViewController>());
    m_sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    // Shown from the tab bar when there is one, otherwise in this view.
    if (auto tabs = tabBarController())
        m_sheet->showFromTabBar(*tabs->tabBar());
    else
        m_sheet->showInView(*view());
}

void PBDStuListViewController::willPresentActionSheet(ui::ActionSheet& actionSheet) {
    // Every button found among the sheet's subviews gets a red title.
    for (const auto& sub : actionSheet.subviews())
        if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) button->setTitleColor(ui::Color::red());
}

void PBDStuListViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int buttonIndex) {
    // The sheet is released before any navigation.
    m_sheet.reset();
    if (buttonIndex != 0 && buttonIndex != 1) return;
    const auto section = static_cast<std::size_t>(m_chosen.section);
    const auto row = static_cast<std::size_t>(m_chosen.row);
    // Checks that the remembered row still lies inside the current sections before reading it.
    if (section >= m_sections.records.size() || row >= m_sections.records[section].size()) return;
    const Value& record = m_sections.records[section][row];
    auto nav = navigationController();
    if (!nav) return;
    if (buttonIndex == 0) {
        // The uid is turned into text with describe() for both screens.
        nav->pushViewController(PersonDetailViewController::initWithUID(record["uid"].describe()), true);
    } else {
        auto teachers = stuTeacherListViewController::initWithGPID(record["uid"].describe());
        // The teacher list hides the tab bar; the detail screen is pushed as it is.
        teachers->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(teachers, true);
    }
}

} // namespace school
