/*
 * Lists a student's teachers on the roster cycle. Cached rows come from the StuTeacher table,
 * keyed by the student's id as an integer and stored as one packed list. The request asks the
 * server for the same student's teachers; its list is stored back under that id and its full names
 * remembered in RosterNames. Each row shows the head picture, nick and course name, and choosing
 * one opens that teacher's details.
 */
#include "contacts/stuTeacherListViewController.h"

#include "common/requests/GetTeachersByStudentRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/widgets/ContactsImages.h"
#include "contacts/ContTableViewCell.h"
#include "contacts/PersonDetailViewController.h"
#include "contacts/RosterNames.h"
#include "platform/ui/NavigationController.h"

namespace school {

using foundation::Value;

std::shared_ptr<stuTeacherListViewController> stuTeacherListViewController::initWithGPID(std::string gpid) {
    return std::make_shared<stuTeacherListViewController>(std::move(gpid));
}

stuTeacherListViewController::stuTeacherListViewController(std::string gpid)
    : RosterListViewController({"我的老师", "Chat_myteacher.png", "别着急，老师就快到啦"}, "nick"),
      m_gpid(std::move(gpid)) {}

void stuTeacherListViewController::loadStuTeacherList() {
    load();
}

// Returns an empty list when there is no database, no row for this id, or a "list" that is not
// data; otherwise the unpacked list's items in order.
std::vector<Value> stuTeacherListViewController::cachedRecords() {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return {};
    auto rows =
        db->query("SELECT * FROM StuTeacher where uid=?", {Value(foundation::integerValueOfText(m_gpid))});
    if (!rows || rows->empty()) return {};
    const Value& blob = rows->front()["list"];
    if (!blob.isData()) return {};
    const Value list = DataPacker::dataUnpack(blob.data());
    return {list.items().begin(), list.items().end()};
}

// INSERT OR REPLACE keeps one row per uid; a later list overwrites the earlier one. A failed write
// is only logged.
void stuTeacherListViewController::insertStuTeacher(const Value& list, const std::string& uid) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return;
    core::Log::failed(
        db->run("INSERT OR REPLACE INTO StuTeacher (uid,list) VALUES (?,?)",
                {Value(foundation::integerValueOfText(uid)), Value(DataPacker::dataPack(list))}));
}

void stuTeacherListViewController::sendRequestOFTeatcherList() {
    GetTeachersByStudentRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.uid = foundation::integerValueOfText(m_gpid);
    // The id is captured by value and insertStuTeacher is static, so storing needs no live screen.
    sendRoster(request, [gpid = m_gpid](const Value& list) {
        insertStuTeacher(list, gpid);
        RosterNames::remember(list, RosterNames::Maps::FullNames);
    });
}

void stuTeacherListViewController::fillCell(ContTableViewCell& cell, const Value& record) {
    ContactsImages::loadHeadPicture(cell.iconImage, record["icon"], "ic_head.png");
    cell.titleLab->setText(record["nick"].stringValue());
    // A teacher without a course here (the head teacher) has a null "kcmc".
    cell.detailLab->setText(record["kcmc"].isText() ? record["kcmc"].text() : std::string());
}

void stuTeacherListViewController::didChooseRecord(const Value& record) {
    auto nav = navigationController();
    // Without a navigation controller, choosing a teacher does nothing.
    if (!nav) return;
    // describe turns the record's uid into the text that initWithUID takes.
    nav->pushViewController(PersonDetailViewController::initWithUID(record["uid"].describe()), true);
}

} // namespace school
