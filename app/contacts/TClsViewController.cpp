#include "contacts/TClsViewController.h"

#include "common/requests/GetSubClassListRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "contacts/classListViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace school {

using foundation::Value;

namespace {

constexpr const char* kColumns[] = {"bjId", "bjmc", "kcId", "kcmc"};

void addLine(ui::View& content, const ui::Rect& frame) {
    auto line = ui::View::create(frame);
    line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
    line->setTag(TClsViewController::kLineTag);
    content.addSubview(std::move(line));
}

} // namespace

TClsViewController::TClsViewController()
    : RosterListViewController({"我的代课班级", "Chat_myclass.png", "当前还没有任何班级信息哦"}, "bjmc") {}

void TClsViewController::loadbjList() {
    load();
}

std::vector<Value> TClsViewController::cachedRecords() {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return {};
    auto rows = db->query("select * from BJList");
    if (!rows) return {};
    std::vector<Value> records;
    for (const Value& row : *rows) {
        Value record{foundation::Dictionary{}};
        for (const char* column : kColumns)
            record.set(column, Value(row[column].isNil() ? std::string() : row[column].describe()));
        records.push_back(std::move(record));
    }
    return records;
}

void TClsViewController::insertTobjList(const Value& bjId, const Value& bjmc, const Value& kcId,
                                        const Value& kcmc) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return;
    core::Log::failed(db->run("INSERT OR REPLACE INTO BJList (bjId,bjmc,kcId,kcmc) VALUES (?,?,?,?)",
                              {bjId, bjmc, kcId, kcmc}));
}

void TClsViewController::replaceClasses(const Value& list) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return;
    // One transaction: a failure half-way must not leave the teacher with part of the classes.
    if (core::Log::failed(db->exec("BEGIN"))) return;
    core::Status status = db->run("DELETE FROM BJList");
    for (const Value& record : list.items()) {
        if (!status) break;
        if (!record.isDictionary()) continue;
        status = db->run("INSERT OR REPLACE INTO BJList (bjId,bjmc,kcId,kcmc) VALUES (?,?,?,?)",
                         {record["bjId"], record["bjmc"], record["kcId"], record["kcmc"]});
    }
    if (core::Log::failed(status)) {
        core::Log::failed(db->exec("ROLLBACK"));
        return;
    }
    core::Log::failed(db->exec("COMMIT"));
}

void TClsViewController::getTeacherClass() {
    const auto user = Util::getCurrentUserInfo();
    GetSubClassListRequest request;
    request.ssid = user->ssid();
    request.uid = user->identity().uid;
    sendRosterRequest(request, [](const GetSubClassListRequest::Answer& answer, RosterListViewController*) {
        if (answer.err == 0 && answer.list) {
            // An empty list leaves the classes as they were.
            if (!answer.list->items().empty()) replaceClasses(*answer.list);
            return AfterAnswer::Reload;
        }
        if (answer.err == 5) {
            replaceClasses(Value(foundation::Array{}));
            return AfterAnswer::Reload;
        }
        return AfterAnswer::RedrawEmptyState;
    });
}

std::shared_ptr<ui::TableViewCell> TClsViewController::cellForRecord(ui::TableView& tableView,
                                                                     const Value& record, int row, int rows) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    const auto content = cell->contentView();
    const auto subviews = content->subviews(); // a copy: removing changes the list
    for (const auto& subview : subviews)
        if (subview->tag() == kLineTag) subview->removeFromSuperview();

    const double width = ui::Screen::main().size().width;
    const double y = kRowHeight - 0.4;
    if (row != rows - 1) addLine(*content, {10, y, width - 10, kLineHeight});
    if (row == 0) addLine(*content, {0, 0, width, kLineHeight});
    if (row == rows - 1) addLine(*content, {0, y, width, kLineHeight});

    cell->textLabel()->setFont(ui::Font::systemFont(15));
    cell->textLabel()->setText(record["bjmc"].stringValue());
    cell->detailTextLabel()->setFont(ui::Font::systemFont(14));
    cell->detailTextLabel()->setTextColor(ui::Color::gray());
    cell->detailTextLabel()->setText(record["kcmc"].stringValue());
    return cell;
}

void TClsViewController::didChooseRecord(const Value& record) {
    auto nav = navigationController();
    if (!nav) return;
    nav->pushViewController(classListViewController::initWithClassID(record["bjId"].stringValue()), true);
}

} // namespace school
