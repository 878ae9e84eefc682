#include "contacts/SParentViewController.h"

#include "common/navigation/Screens.h"
#include "common/requests/GetGuardianInfoRequest.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ChatBadge.h"
#include "common/widgets/ContactsImages.h"
#include "contacts/ContTableViewCell.h"
#include "contacts/RosterNames.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

#include <algorithm>

namespace school {

using foundation::Value;

std::shared_ptr<SParentViewController> SParentViewController::initWihtUID(std::string uid) {
    return std::make_shared<SParentViewController>(std::move(uid));
}

SParentViewController::SParentViewController(std::string uid)
    : RosterListViewController({"我的家长", "Chat_myfamily.png", "你的家长呢", "数据加载中..."}, "xm"),
      m_uid(std::move(uid)) {}

void SParentViewController::loadjhrList() {
    load();
}

std::vector<Value> SParentViewController::cachedRecords() {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return {};
    auto rows = db->query("select * from JHRList");
    if (!rows) return {};
    std::vector<Value> records;
    for (const Value& row : *rows) {
        Value record{foundation::Dictionary{}};
        for (const char* column : {"uid", "xm", "xbm", "relation", "icon"})
            if (!row[column].isNil()) record.set(column, Value(row[column].describe()));
        if (record["xm"].stringValue().empty()) record.set("xm", Value(kAnonymous));
        records.push_back(std::move(record));
    }
    return records;
}

void SParentViewController::insertTojhrList(const Value& uid, const Value& xm, const Value& xbm,
                                            const Value& relation, const Value& status, const Value& icon) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return;
    core::Log::failed(
        db->run("INSERT OR REPLACE INTO JHRList (uid,xm,xbm,relation,status,icon) VALUES (?,?,?,?,?,?)",
                {uid, xm, xbm, relation, status, icon}));
}

void SParentViewController::sendRequestOfLoadParentList() {
    GetGuardianInfoRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.uid = foundation::integerValueOfText(m_uid);
    sendRoster(request, [](const Value& list) {
        Util::getCurrentUserInfo()->contacts().stuParentList = list;
        RosterNames::remember(list, RosterNames::Maps::FullNamesAsNicknames);
        for (const Value& guardian : list.items()) {
            if (!guardian.isDictionary() || guardian["uid"].isNil()) continue;
            insertTojhrList(guardian["uid"], guardian["xm"], guardian["xbm"], guardian["relation"],
                            guardian["status"], guardian["icon"]);
        }
    });
}

void SParentViewController::fillCell(ContTableViewCell& cell, const Value& record) {
    ContactsImages::loadHeadPicture(cell.iconImage, record["icon"], "ic_head.png");
    cell.titleLab->setText(record["xm"].stringValue());
    cell.detailLab->setText(record["relation"].stringValue());
}

void SParentViewController::didChooseRecord(const Value& record) {
    // The conversation's unread messages are read now: they leave the total.
    auto counts = UnreadCounts::current();
    counts.markRead(UnreadCounts::keyOf(record["uid"].integerValue()));

    Screens::shared().conversation(navigationController(), record["uid"].describe(), "0",
                                   record["xm"].stringValue());
    if (auto tabs = tabBarController()) ChatBadge::show(*tabs, counts.total());
}

} // namespace school
