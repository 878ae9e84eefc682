/*
 * Tests the contacts list that the chat tab hosts, a contactsView. ChatHost builds it as that tab
 * does and acts as its table delegate and its delete delegate. loadFriends puts friend records
 * into the session and the matching nicks into the list, then reloads it. ContactsListTest opens a
 * host for a chosen user type on the fixture window and reads back names, headers, hairlines and
 * badges through the driver. The cases cover the entry rows for each user type, the letter
 * sections under the fixed index, index jumps, swipe-to-delete, head pictures from the fixture's
 * server and reused cells.
 */
#include "common/widgets/ContactsImages.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/contactsView.h"
#include "contacts_fixture.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableIndexView.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace school;

namespace {

using contacts_test::ContactsTest;
using foundation::Value;
using school::ContactsTableViewCell;
using school::contactsView;

// Stands where the chat tab will host the list: builds it as that screen does, answers
// as its table delegate and records what the list asks of it.
class ChatHost : public ui::ViewController, public ui::TableViewDelegate, public school::deletFriendDelegate {
public:
    // The list fills the width below a 44-point bar and is 568 - 157 = 411 points tall.
    void viewDidLoad() override {
        list = contactsView::create();
        list->setFrame({0, 44, 320, 568 - 157});
        // The host is both the list's delegate and its delete delegate, through a shared pointer
        // to itself.
        list->setDelegate(sharedAs<ChatHost>());
        list->setDelegateF(sharedAs<ChatHost>());
        list->setTag(1);
        // utype is read as a bit mask and the student bit is tested first, so type 3 (3 & 1 = 1)
        // gets the bound-student row; bit 2 alone gives the class row, and any other type, 0
        // included, gets the parent and teacher rows.
        const int type = Util::getCurrentUserInfo()->identity().utype.intValue();
        if (type & 1)
            list->setBindingArray({"新的朋友", "群组", "我绑定的学生"});
        else if (type & 2)
            list->setBindingArray({"新的朋友", "群组", "我的代课班级"});
        else
            list->setBindingArray({"新的朋友", "群组", "我的家长", "我的老师"});
        // The list starts with no names, so it shows only the entry rows until friends are loaded.
        list->setNamesArray(Value::array({}));
        view()->addSubview(list);
    }

    // As the chat tab does after each load of the friend list.
    void loadFriends(Value records) {
        auto user = Util::getCurrentUserInfo();
        // The records go into the session, and the nicks are taken from the stored copy in the
        // same order, so names and records match index by index.
        user->contacts().allFriendListArray = std::move(records);
        Value nicks{foundation::Array{}};
        for (const Value& record : user->contacts().allFriendListArray.items())
            nicks.append(record["nick"]);
        list->setNamesArray(nicks);
        list->reloadData();
    }

    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 55;
    }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override {
        // The entry section has no header height; every letter section has 20.
        return section == 0 ? 0 : 20;
    }
    std::optional<std::string>
    titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return "删除";
    }
    // Only the uid is recorded; no row is removed, since the list reloads only when friends are
    // loaded again.
    void deleteFriend(const Value& uid) override { deleted.push_back(uid); }

    std::shared_ptr<contactsView> list;
    std::vector<Value> deleted;
};

// utype defaults to 4; the icon key is added only when an icon is given, so a record without one
// has no icon key at all.
Value friendRecord(Value uid, Value nick, Value utype = 4, Value icon = Value()) {
    Value record =
        Value::object({{"uid", std::move(uid)}, {"nick", std::move(nick)}, {"utype", std::move(utype)}});
    if (!icon.isNothing()) record.set("icon", std::move(icon));
    return record;
}

class ContactsListTest : public ContactsTest {
protected:
    void open(int userType) {
        // utype must be set before the host is made, because viewDidLoad reads it when the list is
        // built.
        user->identity().utype = userType;
        host = std::make_shared<ChatHost>();
        window->setRootViewController(host);
        // Setting the root and settling loads the host's view, which makes the list.
        driver->settle();
        list = host->list;
    }

    // The names shown by the visible rows of a section, top to bottom.
    std::vector<std::string> namesIn(int section) {
        std::vector<std::string> out;
        for (int r = 0; r < list->numberOfRowsInSection(section); ++r) {
            // Each row is scrolled into view and the layout settled before its cell is read.
            list->scrollToRowAtIndexPath({section, r}, ui::TableViewScrollPosition::None, false);
            driver->settle();
            out.push_back(cellAt({section, r})->nameLabel->text());
        }
        return out;
    }
    std::shared_ptr<ContactsTableViewCell> cellAt(ui::IndexPath path) {
        return std::dynamic_pointer_cast<ContactsTableViewCell>(list->cellForRowAtIndexPath(path));
    }
    std::vector<std::string> headers() {
        std::vector<std::string> out;
        // A section with no header title is shown as "(none)".
        for (int s = 0; s < list->numberOfSections(); ++s)
            out.push_back(list->titleForHeaderInSection(*list, s).value_or("(none)"));
        return out;
    }
    // Swipes the row and touches its delete button: the confirmation shows.
    void swipeAndDelete(ui::IndexPath path) {
        list->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
        driver->settle();
        // A pan 80 points to the left on the name label reveals the row's delete button; a failed
        // ASSERT here ends only this helper, not the test.
        ASSERT_TRUE(driver->pan(cellAt(path)->nameLabel, {-80, 0})) << path.describe();
        ASSERT_TRUE(driver->tap("ContactsTableViewCell/Button'删除'"));
    }
    int badgeCount(const ContactsTableViewCell& cell) {
        const auto& views = cell.contentView()->subviews();
        // Badges are the subviews of the content view tagged 9999.
        return static_cast<int>(
            std::count_if(views.begin(), views.end(), [](auto& v) { return v->tag() == 9999; }));
    }

    std::shared_ptr<ChatHost> host;
    std::shared_ptr<contactsView> list;
};

// Type 0 gets the same names as type 4 but no icons, so the icons follow the user type and not the
// row names.
TEST_F(ContactsListTest, EntryRowsFollowTheUserType) {
    const struct {
        int type;
        std::vector<std::string> names;
        std::vector<std::string> icons; // "" for none
    } cases[] = {
        {1,
         {"新的朋友", "群组", "我绑定的学生"},
         {"chat_newFriend_new", "chat_group_new", "chat_myStudent_new"}},
        {3,
         {"新的朋友", "群组", "我绑定的学生"},
         {"chat_newFriend_new", "chat_group_new", "chat_myStudent_new"}},
        {2, {"新的朋友", "群组", "我的代课班级"}, {"chat_newFriend_new", "chat_group_new", "chat_class_new"}},
        {4,
         {"新的朋友", "群组", "我的家长", "我的老师"},
         {"chat_newFriend_new", "chat_group_new", "chat_myParents_new", "chat_myTeacher_new"}},
        {0, {"新的朋友", "群组", "我的家长", "我的老师"}, {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        open(c.type);
        ASSERT_EQ(list->numberOfSections(), 1) << "no friends: the entry rows only";
        std::vector<std::string> names, icons;
        for (int r = 0; r < list->numberOfRowsInSection(0); ++r) {
            auto cell = cellAt({0, r});
            names.push_back(cell->nameLabel->text());
            icons.push_back(cell->iconImage->image() ? cell->iconImage->image()->name() : "");
            // Entry rows carry no badges and no top lines, and only the last row has the long
            // bottom line.
            EXPECT_EQ(badgeCount(*cell), 0);
            const bool last = r == list->numberOfRowsInSection(0) - 1;
            EXPECT_EQ(cell->longBottomLine->isHidden(), !last);
            EXPECT_EQ(cell->shortBottomLine->isHidden(), last);
            EXPECT_TRUE(cell->topLine->isHidden());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(icons, c.icons);
        EXPECT_TRUE(driver->exists("contactsView/ContactsTableViewCell/Label'群组'"));
        // The fixed 27-title index shows even when there are no friends.
        EXPECT_EQ(list->sectionIndexTitles().size(), 27u) << "the index shows without friends too";
    }
}

TEST_F(ContactsListTest, FriendsStandInLetterSectionsUnderTheFixedIndex) {
    open(2);
    // The full name the service sends beside the nick.
    const auto withName = [](Value record, const char* xm) {
        record.set("xm", xm);
        return record;
    };
    host->loadFriends(Value::array({
        withName(friendRecord(1, "li", 2), "李丽"),
        friendRecord(2, "李四", 7),
        friendRecord(3, "1班"),
        withName(friendRecord(4, ""), "吴芳"),
        friendRecord(5, "Abc"),
        friendRecord(6, "AB"),
        friendRecord(7, "张三"),
        friendRecord(8, "张三"),
        friendRecord(9, "王 小明"),
        friendRecord(10, "陈\u3000"),
        friendRecord(11, "#12"),
        friendRecord(12, Value()),
    }));

    // The empty nicks first under a blank, "#" above "A", though "#" ends the index bar.
    EXPECT_EQ(headers(), (std::vector<std::string>{"(none)", " ", "#", "A", "C", "L", "W", "Z"}));
    // The headers run from the entry section and a blank one for the empty and null nicks to "#"
    // and then the letters, so "#" is above "A" in the list but at the end of the index bar.
    const auto& titles = list->sectionIndexTitles();
    ASSERT_EQ(titles.size(), 27u);
    EXPECT_EQ(titles.front(), "A");
    EXPECT_EQ(titles.back(), "#");

    // Rows show the nicks as given, a friend without one the full name; equal nicks both show,
    // in one section.
    EXPECT_EQ(namesIn(1), (std::vector<std::string>{"吴芳", ""}));
    EXPECT_EQ(namesIn(2), (std::vector<std::string>{"#12", "1班"}));
    EXPECT_EQ(namesIn(3), (std::vector<std::string>{"AB", "Abc"}));
    EXPECT_EQ(namesIn(4), (std::vector<std::string>{"陈\u3000"}))
        << "a nick ending in U+3000 keeps its friend";
    EXPECT_EQ(namesIn(5), (std::vector<std::string>{"李四", "li"}));
    EXPECT_EQ(namesIn(7), (std::vector<std::string>{"张三", "张三"}));

    // Hairlines mark a group's first and last rows; badges show the friend's type.
    auto first = cellAt({5, 0}), second = cellAt({5, 1});
    EXPECT_FALSE(first->topLine->isHidden());
    EXPECT_FALSE(first->shortBottomLine->isHidden());
    EXPECT_TRUE(second->topLine->isHidden());
    EXPECT_FALSE(second->longBottomLine->isHidden());
    // utype 7 gives three badges and utype 2 gives one.
    EXPECT_EQ(badgeCount(*first), 3);
    EXPECT_EQ(badgeCount(*second), 1);

    // The section header shows its letter.
    list->scrollToRowAtIndexPath({5, 0}, ui::TableViewScrollPosition::Top, false);
    driver->settle();
    EXPECT_TRUE(driver->exists("contactsView/Label'L'"));
}

TEST_F(ContactsListTest, IndexTitlesGoToTheirSectionOrStayWhereTheLastOneWent) {
    open(4);
    Value friends{foundation::Array{}};
    // Eighteen friends in three sections make the content tall enough to scroll.
    for (int i = 0; i < 6; ++i) {
        friends.append(friendRecord(100 + i, "李" + std::to_string(i)));
        friends.append(friendRecord(200 + i, "王" + std::to_string(i)));
        friends.append(friendRecord(300 + i, "张" + std::to_string(i)));
    }
    host->loadFriends(friends);
    ASSERT_EQ(headers(), (std::vector<std::string>{"(none)", "L", "W", "Z"}));
    // The expected offset is capped at the largest offset, since the list cannot scroll past its
    // end.
    auto top = [&](int section) {
        return std::min(list->rectForSection(section).y(), list->maxContentOffset().y);
    };

    ASSERT_TRUE(driver->tap("TableIndexView/Label'Q'"));
    // Before any lookup, a title with no section goes to the entry section at offset 0.
    EXPECT_EQ(list->contentOffset().y, 0) << "before any lookup: the entry section";
    ASSERT_TRUE(driver->tap("TableIndexView/Label'W'"));
    EXPECT_EQ(list->contentOffset().y, top(2));
    ASSERT_TRUE(driver->tap("TableIndexView/Label'L'"));
    EXPECT_EQ(list->contentOffset().y, top(1));
    ASSERT_TRUE(driver->tap("TableIndexView/Label'B'"));
    // B has no section, so the list stays where L sent it.
    EXPECT_EQ(list->contentOffset().y, top(1)) << "no section for B: where L went";
    // Z becomes the remembered section, section 3, before the friends change.
    ASSERT_TRUE(driver->tap("TableIndexView/Label'Z'"));

    // The friends change and section 3 (Z) is gone: a title without a section goes to the
    // last section there is.
    Value fewer{foundation::Array{}};
    // Twelve friends under A leave only two sections, so the remembered section 3 is gone.
    for (int i = 0; i < 12; ++i)
        fewer.append(friendRecord(400 + i, "安" + std::to_string(i)));
    host->loadFriends(fewer);
    driver->settle();
    ASSERT_EQ(headers(), (std::vector<std::string>{"(none)", "A"}));
    // The offset goes back to 0 so that the jump to the last section can be seen.
    list->setContentOffset({0, 0});
    ASSERT_TRUE(driver->tap("TableIndexView/Label'B'"));
    EXPECT_EQ(list->contentOffset().y, top(1));
    // The A section starts below the top, so the jump really moved the list.
    EXPECT_GT(top(1), 0);
}

TEST_F(ContactsListTest, EntryRowsCannotBeSwiped) {
    open(4);
    host->loadFriends(Value::array({friendRecord(1, "李四")}));
    // Row 1 of section 0 is an entry row: the list refuses it and a swipe shows no delete button,
    // while the friend row in section 1 shows one.
    EXPECT_FALSE(list->swipeToDeleteRowAtIndexPath({0, 1}));
    ASSERT_TRUE(driver->pan(cellAt({0, 1})->nameLabel, {-80, 0}));
    EXPECT_FALSE(driver->exists("Button'删除'"));
    ASSERT_TRUE(driver->pan(cellAt({1, 0})->nameLabel, {-80, 0}));
    EXPECT_TRUE(driver->exists("ContactsTableViewCell/Button'删除'"));
}

TEST_F(ContactsListTest, DeletionAsksFirstAndTellsTheHostOnlyWhenConfirmed) {
    open(4);
    // Uid 11 is a number and uid "12" a string, so the delete call shows whether the uid's form is
    // kept.
    host->loadFriends(Value::array({friendRecord(11, "李四"), friendRecord("12", "李五")}));

    swipeAndDelete({1, 1});
    ASSERT_TRUE(driver->hasAlert());
    EXPECT_TRUE(driver->exists("AlertView/Label'删除好友？'"));
    EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver->pressAlertButton("取消"));
    EXPECT_FALSE(driver->hasAlert());
    EXPECT_TRUE(host->deleted.empty());
    // Cancelling tells the host nothing and leaves both rows.
    EXPECT_EQ(list->numberOfRowsInSection(1), 2);

    swipeAndDelete({1, 1});
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    EXPECT_EQ(host->deleted, std::vector<Value>{Value("12")}) << "the uid as the record holds it";
    EXPECT_EQ(list->numberOfRowsInSection(1), 2) << "the row stays until the host reloads the friends";
}

// Before the delete is confirmed, the friends are reloaded so that row {1, 1} holds someone else
// or no longer exists.
TEST_F(ContactsListTest, AReloadBeforeTheAnswerStillDeletesTheSwipedFriend) {
    const struct {
        const char* name;
        Value reloaded;
    } cases[] = {
        {"another friend now in that row",
         Value::array({friendRecord(10, "李一"), friendRecord(11, "李四"), friendRecord(12, "李五")})},
        {"the row is gone", Value::array({friendRecord(11, "李四")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(4);
        host->loadFriends(Value::array({friendRecord(11, "李四"), friendRecord(12, "李五")}));
        swipeAndDelete({1, 1});
        // The pull or "needRefreshFriendList" reloads while the question is open.
        host->loadFriends(c.reloaded);
        driver->settle();
        ASSERT_TRUE(driver->pressAlertButton("确定"));
        // In both cases the uid passed is 12, the friend that was swiped, not whoever is in that
        // row now.
        EXPECT_EQ(host->deleted, std::vector<Value>{Value(12)});
    }
}

TEST_F(ContactsListTest, FriendRowsLoadTheirHeadPictureAndRecordANewKeyOnly) {
    open(4);
    // Friend 21's picture comes from the fixture's "/pic" path at once; friend 22 has no icon.
    host->loadFriends(Value::array({friendRecord(21, "李四", 4, "pic/a"), friendRecord(22, "王五", 4)}));
    EXPECT_EQ(cellAt({1, 0})->iconImage->image()->name(), "ic_head.png") << "the placeholder until it comes";
    ASSERT_TRUE(picturesArrived());
    EXPECT_EQ(cellAt({1, 0})->iconImage->image()->pixelWidth(), 6);
    // Only friend 21 enters the icon map, under its uid as a string.
    EXPECT_EQ(user->contacts().chatPersonIconDic, Value::object({{"21", "pic/a"}}));

    // Drawn again with the same key, the map file is not written again; a new key is.
    const auto path = user->paths().chatPersonIconPath;
    // The map file is removed, so it can only exist again if it is written again.
    ASSERT_TRUE(foundation::FileManager::remove(path));
    list->reloadData();
    driver->settle();
    EXPECT_FALSE(foundation::FileManager::exists(path));
    // A new key for the same friend rewrites the file, which then holds only that friend's new
    // key.
    host->loadFriends(Value::array({friendRecord(21, "李四", 4, "pic/b")}));
    driver->settle();
    EXPECT_EQ(foundation::PropertyList::readFile(path).valueOr(Value()), Value::object({{"21", "pic/b"}}));
}

// Eight friends with utype 7 have pictures on the "/slow" path, which stays closed until the gate
// opens, so their downloads are still pending when the list scrolls back.
TEST_F(ContactsListTest, AnEntryRowInACellThatShowedAFriendShowsNoBadgeAndNoHeadPicture) {
    open(1);
    Value friends{foundation::Array{}};
    for (int i = 0; i < 8; ++i)
        friends.append(friendRecord(i, "李" + std::to_string(i), 7, "slow/" + std::to_string(i)));
    host->loadFriends(friends);
    driver->settle();
    // Scrolled down and back: the cells that showed friends at the bottom come back for
    // the entry rows, while those friends' pictures are still on their way.
    list->setContentOffset(list->maxContentOffset());
    driver->settle();
    std::vector<std::shared_ptr<ui::TableViewCell>> friendCells;
    for (const auto& path : list->indexPathsForVisibleRows())
        if (path.section > 0) friendCells.push_back(list->cellForRowAtIndexPath(path));
    list->setContentOffset({0, 0});
    driver->settle();
    // The pictures arrive only after the entry rows have been drawn again in the top cells.
    files.gate.open();
    ASSERT_TRUE(picturesArrived());
    int reused = 0;
    for (int r = 0; r < 3; ++r) {
        auto cell = cellAt({0, r});
        reused += std::count(friendCells.begin(), friendCells.end(), cell);
        EXPECT_EQ(badgeCount(*cell), 0) << r;
        // Each entry row keeps its own "chat_" icon, even after the late friend pictures have
        // arrived.
        EXPECT_TRUE(cell->iconImage->image()->name().starts_with("chat_")) << r;
    }
    // At least one entry row must reuse a friend's cell, or the case would test nothing.
    EXPECT_GT(reused, 0) << "no entry row was drawn in a friend's cell";
}

// A view waits for a picture that is held at the gate, then is given a local picture before the
// gate opens.
TEST_F(ContactsTest, ALocalPictureDropsTheDownloadTheViewWaitedFor) {
    auto view = ui::ImageView::create({0, 0, 40, 40});
    school::ContactsImages::loadHeadPicture(view, "slow/late", "ic_head.png");
    const auto icon = graphics::Image::named("chat_group_new");
    school::ContactsImages::showImage(view, icon);
    files.gate.open();
    ASSERT_TRUE(picturesArrived());
    // The late download must not replace the local picture.
    EXPECT_EQ(view->image(), icon);
}

} // namespace
