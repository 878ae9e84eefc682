// The circle tab against the stand-in over loopback: a teacher composes a post with two album
// pictures and publishes it; a parent's phone pulls the feed, sees it and praises it.

#include "circle/DeliverViewController.h"
#include "circle/NewFriendViewController.h"
#include "circle/YMTableViewCell.h"
#include "circle/YMTextData.h"
#include "common/requests/HttpManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlbumPickerController.h"
#include "platform/ui/TextView.h"
#include "standin/Circle.h"
#include "standin/Store.h"
#include "tests/support/e2e_fixture.h"

#include <gtest/gtest.h>

using namespace school;

namespace {

using foundation::Value;

class CircleTabE2E : public school::test::E2ETest {
protected:
    std::shared_ptr<ui::NavigationController> circleStack() const {
        // Index 3 is the fourth tab, titled "动态" in the tab order the log-in tests check; a failed
        // cast gives null, which openCircle passes on as a null page.
        return std::dynamic_pointer_cast<ui::NavigationController>(mainTabBar()->viewControllers()[3]);
    }
    std::shared_ptr<NewFriendViewController> openCircle() {
        mainTabBar()->setSelectedIndex(3);
        driver->settle();
        auto stack = circleStack();
        // The feed is the stack's root, so front() is taken rather than the top, which after a
        // push would be another screen; with no stack the page is null and the caller's ASSERT
        // stops the test.
        auto page = stack
                        ? std::dynamic_pointer_cast<NewFriendViewController>(stack->viewControllers().front())
                        : nullptr;
        // The first read ends with the server's page or with its empty answer.
        if (page) {
            // Waiting for the HUD to go, not for rows, lets an empty feed pass as well; a null
            // page skips the wait.
            EXPECT_TRUE(loop.runUntil([&] { return !page->HUD(); }, kWait));
        }
        driver->settle();
        return page;
    }
    static std::shared_ptr<YMTextData> rowWithText(const NewFriendViewController& page,
                                                   const std::string& text) {
        // The first row whose text matches exactly wins, so the test's text must be unique in the
        // feed; null when absent, which the wait predicates below read as not yet.
        for (const auto& row : page.tableDataSource())
            if (row->messageBody().posterContent == text) return row;
        return nullptr;
    }
};

TEST_F(CircleTabE2E, ATeacherPublishesTwoPicturesAndAParentSeesAndPraisesThem) {
    // The album lives under the fixture's data directory, so each run starts with only the two
    // pictures written here.
    const std::string album = dataDir.path() + "/album";
    ASSERT_TRUE(foundation::FileManager::createDirectories(album));
    for (int i = 0; i < 2; ++i) {
        // Only the red channel differs: i=0 gives 30 and i=1 gives 130, so the two files are
        // distinct images.
        auto picture = graphics::Image::create(600, 400, 1.0, graphics::Color::rgb(30 + 100 * i, 170, 241));
        ASSERT_TRUE(foundation::FileManager::writeFileAtomically(
            album + "/IMG_000" + std::to_string(i + 1) + ".png", *picture->pngData()));
    }
    // The picker later toggles items 0 and 1 from this folder, which holds just the two files
    // above.
    media::PhotoLibrary::shared().setFolder(album);
    const std::string text = "秋游的照片";

    logIn("13800000001", "teach001");
    auto page = openCircle();
    ASSERT_TRUE(page);
    ASSERT_TRUE(driver->tap("#" + std::to_string(NewFriendViewController::kAddPostTag)));
    driver->advance(0.5);
    auto compose = std::dynamic_pointer_cast<DeliverViewController>(circleStack()->topViewController());
    ASSERT_TRUE(compose);
    ASSERT_TRUE(driver->tap(compose->messageView));
    ASSERT_TRUE(driver->type(text));
    driver->dismissKeyboard();
    compose->openPicLibrary();
    driver->advance(0.5);
    auto albumStack = std::dynamic_pointer_cast<ui::NavigationController>(compose->picker());
    ASSERT_TRUE(albumStack);
    auto albumPicker = std::dynamic_pointer_cast<ui::AlbumPickerController>(albumStack->topViewController());
    ASSERT_TRUE(albumPicker);
    albumPicker->toggleItemAtIndex(0);
    albumPicker->toggleItemAtIndex(1);
    albumPicker->done();
    driver->advance(0.5);
    // Both toggled pictures must have reached the compose screen before sending, or the checks on
    // two uploaded keys below would fail.
    ASSERT_EQ(compose->imagesArr().size(), 2u);
    ASSERT_TRUE(driver->tap("#" + std::to_string(DeliverViewController::kSendTag)));
    driver->advance(0.5);
    // After the send tap the feed is on top again before the publish ends, so the wait that
    // follows polls the row with the text until its isSuccess is "1".
    ASSERT_EQ(circleStack()->topViewController(), page);
    ASSERT_TRUE(loop.runUntil(
        [&] {
            auto row = rowWithText(*page, text);
            return row && row->messageBody().isSuccess == "1";
        },
        kWait));
    // Non-null here, since the wait above returned true only with this row present.
    const auto published = rowWithText(*page, text);
    const std::string postId = published->messageBody().postId;
    EXPECT_EQ(published->messageBody().posterPostImgUrl->size(), 2u);
    // The stand-in keeps the post with the two pictures, in their order.
    const auto listed = standin::Circle(service->store()).page(10001, {});
    ASSERT_TRUE(listed && !listed->items().empty());
    const Value& newest = listed->items().front();
    EXPECT_EQ(newest["postId"].stringValue(), postId);
    Value keys = Value::array({});
    for (const auto& key : *published->messageBody().posterPostImgUrl)
        keys.append(Value(key));
    // The stored files must equal the client's image keys element by element, so order counts as
    // well as the count of two.
    EXPECT_EQ(newest["files"], keys);

    // A parent's phone: the pull brings the post, the praise reaches the stand-in.
    startClientAfresh();
    logIn("13900000001", "parent01");
    page = openCircle();
    ASSERT_TRUE(page);
    // The pull runs only when the first read missed the post; kPullDelay moves the manual clock
    // past the pull's delay before waiting for the row.
    if (!rowWithText(*page, text)) {
        ASSERT_TRUE(driver->pullDown(page->tableView()));
        driver->advance(NewFriendViewController::kPullDelay);
        ASSERT_TRUE(loop.runUntil([&] { return rowWithText(*page, text) != nullptr; }, kWait));
    }
    // As a person waits for the feed to settle: a praise tapped while the pull's praise lists
    // are on their way may be shown without the praise until the next pull.
    ASSERT_TRUE(loop.runUntil([&] { return HttpManager::shared()->activeTransfers() == 0; }, kWait));
    driver->settle();
    std::optional<int> row;
    // The scan keeps the last row with the post id, and that row's cell is the one whose praise
    // button is tapped.
    for (std::size_t i = 0; i < page->tableDataSource().size(); ++i)
        if (page->tableDataSource()[i]->messageBody().postId == postId) row = static_cast<int>(i);
    ASSERT_TRUE(row);
    auto cell = std::dynamic_pointer_cast<YMTableViewCell>(
        page->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, *row}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->favourBtn));
    ASSERT_TRUE(loop.runUntil([&] { return rowWithText(*page, text)->messageBody().isFavour; }, kWait));
    EXPECT_EQ(standin::Circle(service->store()).praise(std::stoll(postId)).value()["rateCnt"].integerValue(),
              1);
}

} // namespace
