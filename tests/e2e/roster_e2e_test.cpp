// A student's rosters against the stand-in over loopback, as a new user meets them: logged in
// through the log-in screen, the student opens "我的老师" and "我的家长" on the chat tab's
// stack as its contacts entry rows do, sees the seeded teachers with their courses and the
// guardians with their relations, and offline, opened again, the same from the cache.

#include "common/session/UserData.h"
#include "contacts/ContTableViewCell.h"
#include "contacts/SParentViewController.h"
#include "contacts/stuTeacherListViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/e2e_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace school;

namespace {

class RosterE2E : public school::test::E2ETest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        ASSERT_NO_FATAL_FAILURE(logIn("202301010001", "stu0101"));
        mainTabBar()->setSelectedIndex(1);
        driver->settle();
    }

    // As the student's entry rows open them: bottom bar hidden, animated.
    void push(const std::shared_ptr<RosterListViewController>& screen) {
        screen->setHidesBottomBarWhenPushed(true);
        chatStack()->pushViewController(screen, true);
        driver->advance(0.5);
    }
    void back() {
        chatStack()->popToRootViewController(false);
        driver->settle();
    }

    static std::vector<std::string> rows(RosterListViewController& screen) {
        std::vector<std::string> out;
        auto& table = *screen.listtable();
        for (int s = 0; s < table.numberOfSections(); ++s)
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
                table.scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::None, false);
                auto cell = std::dynamic_pointer_cast<ContTableViewCell>(table.cellForRowAtIndexPath({s, r}));
                out.push_back(cell ? cell->titleLab->text() + "/" + cell->detailLab->text() : "?");
            }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool filled(RosterListViewController& screen, std::size_t count) {
        return loop.runUntil([&] { return screen.HUD() == nullptr && rows(screen).size() == count; }, kWait);
    }
};

TEST_F(RosterE2E, AStudentSeesTeachersAndGuardiansAndOfflineTheCache) {
    ASSERT_TRUE(mainTabBar());
    const std::vector<std::string> teachers{"张老师/数学", "张老师/科学", "王老师/语文"};
    const std::vector<std::string> guardians{"刘洋/父亲", "周敏/母亲"};

    auto teacherList = stuTeacherListViewController::initWithGPID(user->identity().uid);
    push(teacherList);
    ASSERT_TRUE(filled(*teacherList, teachers.size()));
    EXPECT_EQ(rows(*teacherList), teachers);
    EXPECT_FALSE(teacherList->noMessageLable());
    back();

    auto parentList = SParentViewController::initWihtUID(user->identity().uid);
    push(parentList);
    ASSERT_TRUE(filled(*parentList, guardians.size()));
    EXPECT_EQ(rows(*parentList), guardians);
    back();

    // Offline, each list shows its cache at once.
    user->connection().networkStatus = 0;
    teacherList = stuTeacherListViewController::initWithGPID(user->identity().uid);
    push(teacherList);
    EXPECT_EQ(rows(*teacherList), teachers);
    back();
    parentList = SParentViewController::initWihtUID(user->identity().uid);
    push(parentList);
    EXPECT_EQ(rows(*parentList), guardians);
}

} // namespace
