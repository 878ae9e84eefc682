/*
 * Shows the students of one class from the local ClassStuList table, refreshed by a request for
 * that class. cachedRecords and sendRequest are the overrides through which the shared roster base
 * gets its rows and asks for fresh data. Here that request is getClassStuList, whose answer stores
 * each student and returns Reload so the rows are read again. The class id is kept as text and
 * turned into an integer both for the query and for the request. When a teacher chooses a row, its
 * uid and name are remembered and an action sheet opens; its dismissal pushes the student's detail
 * screen or guardian screen.
 */
#include "contacts/classListViewController.h"

#include "common/requests/GetStudentsByClassRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "contacts/BindingStateViewController.h"
#include "contacts/PersonDetailViewController.h"
#include "contacts/RosterNames.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace school {

using foundation::Value;

namespace {

// The teacher bit of the user's utype mask: with utype 3, 3 & 2 = 2 and the sheet is offered; with
// utype 1 it is not.
constexpr int kTeacherBit = 2;
// Button indices as the sheet reports them: first the other-button title, then the extra one. Any
// other index pushes nothing.
enum SheetButton { kPersonButton = 0, kGuardiansButton = 1 };

} // namespace

std::shared_ptr<classListViewController> classListViewController::initWithClassID(std::string classID) {
    auto screen = std::make_shared<classListViewController>(std::move(classID));
    // The list comes with the screen: its view loads now, and with it the cache and the request.
    screen->view();
    return screen;
}

classListViewController::classListViewController(std::string classID)
    : RosterListViewController({"班级学生", "Chat_mystudent.png", "同学们还没来"}, "xm"),
      m_classID(std::move(classID)) {}

void classListViewController::dataBaseSelect() {
    load();
}

std::vector<Value> classListViewController::cachedRecords() {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return {};
    // Filtered by this screen's class, while rows are stored under the class the answer names
    // (answer.id), so the two must agree for new rows to show.
    auto rows = db->query("SELECT * FROM ClassStuList WHERE classId=?",
                          {Value(foundation::integerValueOfText(m_classID))});
    if (!rows) return {};
    std::vector<Value> records;
    for (const Value& row : *rows) {
        Value record{foundation::Dictionary{}};
        // Each column that is present is turned into its text form with describe(), so a numeric
        // uid comes back as text; missing columns are left out of the record.
        for (const char* column : {"xm", "uid", "icon"})
            if (!row[column].isNil()) record.set(column, Value(row[column].describe()));
        records.push_back(std::move(record));
    }
    return records;
}

// INSERT OR REPLACE overwrites a row that collides on the table's key; a failed write is only
// logged.
void classListViewController::insertDataWithclassID(const Value& classId, const Value& uid, const Value& xm,
                                                    const Value& status, const Value& icon) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return;
    core::Log::failed(
        db->run("INSERT OR REPLACE INTO ClassStuList (classId,uid,xm,status,icon) VALUES (?,?,?,?,?)",
                {classId, uid, xm, status, icon}));
}

void classListViewController::getClassStuList() {
    GetStudentsByClassRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.id = foundation::integerValueOfText(m_classID);
    sendRosterRequest(request,
                      [](const GetStudentsByClassRequest::Answer& answer, RosterListViewController*) {
                          // A nonzero err leaves the cache as it was and only redraws the empty
                          // state.
                          if (answer.err != 0) return AfterAnswer::RedrawEmptyState;
                          if (!answer.list) {
                              core::Log::line(kNoListLog);
                              return AfterAnswer::Keep;
                          }
                          for (const Value& student : answer.list->items()) {
                              // Entries that are not dictionaries or have no uid are skipped.
                              if (!student.isDictionary() || student["uid"].isNil()) continue;
                              insertDataWithclassID(answer.id, student["uid"], student["xm"],
                                                    student["status"], student["icon"]);
                          }
                          // The names also go to RosterNames as full names before the rows are
                          // reloaded.
                          RosterNames::remember(*answer.list, RosterNames::Maps::FullNames);
                          return AfterAnswer::Reload;
                      });
}

std::shared_ptr<ui::TableViewCell>
classListViewController::cellForRecord(ui::TableView& tableView, const Value& record, int row, int rows) {
    auto cell = std::dynamic_pointer_cast<ContactsTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = std::make_shared<ContactsTableViewCell>(kCellIdentifier);
    // Only the first row shows the top line, and only the last shows the long bottom line in place
    // of the short one; a single row shows both.
    const bool last = row == rows - 1;
    cell->topLine->setHidden(row != 0);
    cell->shortBottomLine->setHidden(last);
    cell->longBottomLine->setHidden(!last);
    cell->nameLabel->setText(record["xm"].stringValue());
    ContactsImages::loadHeadPicture(cell->iconImage, record["icon"], "ic_head.png");
    return cell;
}

void classListViewController::choose(const Value& record) {
    // A user without the teacher bit gets no sheet at all.
    if (!(Util::getCurrentUserInfo()->identity().utype.intValue() & kTeacherBit)) return;
    m_chosenUid = record["uid"].integerValue();
    m_chosenName = record["xm"].stringValue();
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, "取消", "学生的个人信息",
                                                   std::vector<std::string>{"学生的家长信息"});
    sheet->setDelegate(sharedAs<classListViewController>());
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    sheet->showInView(*view());
}

void classListViewController::willPresentActionSheet(ui::ActionSheet& actionSheet) {
    for (const auto& button : actionSheet.buttons())
        button->setTitleColor(ui::Color::red());
}

void classListViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int buttonIndex) {
    // Both screens get the uid as text, built from the integer that choose() kept.
    const std::string uid = std::to_string(m_chosenUid);
    std::shared_ptr<ui::ViewController> screen;
    if (buttonIndex == kPersonButton)
        screen = PersonDetailViewController::initWithUID(uid);
    else if (buttonIndex == kGuardiansButton)
        screen = BindingStateViewController::initWithStuID(Value(uid), m_chosenName);
    if (!screen) return;
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

} // namespace school
