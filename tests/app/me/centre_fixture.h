/*
 * Sets up a signed-in parent for the personal-centre tests. SetUp fills in the user's icon and
 * identity fields, opens a database under the documents directory and applies the shared user
 * schema. It then seeds one Blog row and one PingLunList row for uid 2001 and for kOtherUid. Three
 * notification observers record what is posted in posted, so a test can check names and details.
 * column, posts, toastsOver and top read back the rows, POST paths, toasts and top screen after an
 * action.
 */
#pragma once

// The personal centre and its editors over a signed-in parent whose per-user database holds
// circle rows of the user and of somebody else, so that a test sees which rows a change
// reaches.

#include "platform/foundation/Database.h"
#include "platform/foundation/Paths.h"
#include "tests/app/me/me_fixture.h"
#include "tests/support/user_schema_fixture.h"

namespace me_test {

inline constexpr const char* kOtherUid = "3001";

class CentreTest : public MeTest {
protected:
    void SetUp() override {
        MeTest::SetUp();
        user->setIcon("icon-old");
        user->identity().sjhm = "13900000001";
        user->identity().xbm = "1";
        user->paths().chatPersonIconPath = foundation::Paths::documentsDirectory() + "/icon_uid.plist";
        user->contacts().chatPersonIconDic = Value::object({});
        auto db = foundation::Database::open(foundation::Paths::documentsDirectory() + "/user.db");
        ASSERT_TRUE(db);
        // The opened database becomes the user's own, so the code under test writes to the same
        // rows that column reads.
        user->db = *db;
        for (const char* sql : school::test::kUserSchema)
            ASSERT_TRUE(user->db->exec(sql));
        // Post 1 belongs to uid 2001 and post 2 to kOtherUid, and each comment id is the post id
        // times 10 (10 and 20). Every row starts with the same old name, nickname and icon, so any
        // change shows up in just one uid's row.
        for (const auto& [postId, uid] : {std::pair{1, "2001"}, {2, kOtherUid}}) {
            ASSERT_TRUE(user->db->run("INSERT INTO Blog (postId,uid,xm,nick,icon) VALUES (?,?,?,?,?)",
                                      {postId, Value(std::stoll(uid)), "旧名", "旧昵称", "icon-old"}));
            ASSERT_TRUE(user->db->run(
                "INSERT INTO PingLunList (postId,pinglunId,uid,xm,nick,content,sendTime) VALUES "
                "(?,?,?,?,?,?,?)",
                {postId, postId * 10, Value(std::stoll(uid)), "旧名", "旧昵称", "c", "2016-01-01 10:00:00"}));
        }
        center().addObserver(observer, "editInfoReloadData", [this](const foundation::Notification&) {
            posted.push_back("editInfoReloadData");
        });
        center().addObserver(observer, "updateDatasource", [this](const foundation::Notification&) {
            posted.push_back("updateDatasource");
        });
        // This entry also records the notiType and notiInfo strings from userInfo, separated by
        // spaces after the name.
        center().addObserver(
            observer, "updataDatasourceNotification", [this](const foundation::Notification& n) {
                posted.push_back("updataDatasourceNotification " + n.userInfo["notiType"].stringValue() +
                                 " " + n.userInfo["notiInfo"].stringValue());
            });
    }
    static foundation::NotificationCenter& center() {
        return foundation::NotificationCenter::defaultCenter();
    }

    // A column of the circle rows, "<uid>=<value>" by post id.
    std::vector<std::string> column(const char* table, const char* name) const {
        std::vector<std::string> out;
        auto rows =
            user->db->query(std::string("SELECT uid, ") + name + " AS v FROM " + table + " ORDER BY postId");
        for (const auto& row : rows.valueOr({}))
            out.push_back(row["uid"].stringValue() + "=" + row["v"].stringValue());
        return out;
    }
    // The toasts standing over a view.
    static std::vector<std::string> toastsOver(const ui::View& view) {
        std::vector<std::string> out;
        for (const auto& t : Toast::toastsOn(view))
            out.push_back(t->message());
        return out;
    }
    // The requests posted (the head picture's downloads aside).
    std::vector<std::string> posts() const {
        std::vector<std::string> out;
        for (const auto& r : http->requests())
            if (r.method == "POST") out.push_back(r.path());
        return out;
    }
    // 0.4 seconds, the same pause the tests use for a navigation transition to finish.
    void finishTransition() { driver->advance(0.4); }
    std::shared_ptr<ui::ViewController> top() const { return nav->topViewController(); }

    // The address of this heap int serves as the observer token for all three subscriptions.
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::vector<std::string> posted;
};

} // namespace me_test
