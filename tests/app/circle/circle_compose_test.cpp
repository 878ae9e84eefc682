// The compose page: the text limit, pictures, the audience and the hand-over to the tab.

#include "circle_tab_fixture.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Painter.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlbumPickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"

namespace circle_tab_test {
namespace {

// Drives the circle tab's compose page through the test driver and checks what reaches the tab,
// the cache and the upload counter. SetUp pins the clock and shows the circle, so every picture
// and post gets the same timestamp unless a test moves it. The helpers are meant to be used in
// order: openCompose pushes the page, openAlbum opens the picker sheet from that page, and
// pickFromAlbum adds pictures through it. makeAlbum must run before the album is opened, since it
// points the shared photo library at the folder it fills.
class CircleComposeTest : public CircleTabFixture {
protected:
    void SetUp() override {
        CircleTabFixture::SetUp();
        // One moment for everything: pictures and posts made in the same millisecond.
        foundation::setCurrentDateForTesting(foundation::Date{} + std::chrono::seconds(1765771234));
        // The tab is showing before any test runs, so openCompose's add-post tap has a page to act
        // on.
        showCircle();
    }
    // The compose page opened with the add-post button.
    std::shared_ptr<DeliverViewController> openCompose() {
        // A page still sliding out takes no push: let the last one finish.
        driver->advance(0.5);
        // The add-post button is found by its tag, written as "#" followed by the number.
        EXPECT_TRUE(driver->tap("#" + std::to_string(NewFriendViewController::kAddPostTag)));
        driver->advance(0.5);
        // Null if the page on top is not a compose page, for example when the push was refused;
        // callers assert on it.
        return std::dynamic_pointer_cast<DeliverViewController>(top());
    }
    // An album of photos (40 × 30) and one video, under the data root.
    void makeAlbum(int photos) {
        // Each call writes into the same Album folder under the data root, so a test should call
        // makeAlbum only once.
        const std::string folder = dataDir.path() + "/Album";
        ASSERT_TRUE(foundation::FileManager::createDirectories(folder));
        for (int i = 0; i < photos; ++i) {
            // Each photo gets a different red value (0, 10, 20, …), so no two photos are the same
            // picture.
            auto picture = graphics::Image::create(40, 30, 1.0, graphics::Color::rgb(10 * i, 0, 0));
            ASSERT_TRUE(foundation::FileManager::writeFileAtomically(
                folder + "/IMG_" + std::to_string(100 + i) + ".png", picture->pngData().valueOr({})));
        }
        // The clip holds text rather than picture data, and it sorts after the photos in the grid,
        // so with three photos its grid index is 3.
        ASSERT_TRUE(
            foundation::FileManager::writeFileAtomically(folder + "/clip.mp4", std::string("not a picture")));
        media::PhotoLibrary::shared().setFolder(folder);
    }
    // The album picker opened from the add button's sheet.
    std::shared_ptr<ui::AlbumPickerController> openAlbum(DeliverViewController& compose) {
        EXPECT_TRUE(driver->tap(compose.addImageBtn));
        EXPECT_TRUE(driver->pressAlertButton("从相册选择"));
        driver->advance(0.5);
        // The picker comes up inside a navigation controller; any other presented page, or none,
        // makes this helper return null.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(compose.picker());
        return presented
                   ? std::dynamic_pointer_cast<ui::AlbumPickerController>(presented->topViewController())
                   : nullptr;
    }
    // Picks album items (by their index in the grid) on a page with taps, and "完成".
    void pickFromAlbum(DeliverViewController& compose, const std::vector<std::size_t>& items) {
        ASSERT_TRUE(openAlbum(compose));
        for (std::size_t i : items)
            ASSERT_TRUE(driver->tap("ScrollView/Button#" + std::to_string(i + 1))) << i;
        ASSERT_TRUE(driver->tap("'完成'"));
        driver->advance(0.5);
    }
};

TEST_F(CircleComposeTest, TheTextIsCutAt240UnitsKeepingACharacterThatStartsBeforeTheLimit) {
    // The emoji takes four UTF-8 bytes but only two UTF-16 units, and the limit is counted in
    // UTF-16 units.
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    struct Case {
        std::string text;
        std::size_t unitsAfter;
        bool alert;
    };
    // 239 'a' + emoji is 241 units; the emoji starts at unit 239, before the limit, so it is kept
    // whole. 240 'a' + emoji puts its start at 240, so it is dropped and 240 units remain.
    const Case cases[] = {
        {std::string(240, 'a'), 240, false},
        {std::string(241, 'a'), 240, true},
        {std::string(239, 'a') + emoji, 241, true},
        {std::string(240, 'a') + emoji, 240, true},
    };
    auto compose = openCompose();
    ASSERT_TRUE(compose);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitsAfter);
        compose->messageView->setText(c.text);
        // setText alone does not send the change notice, so the delegate method is called by hand
        // to apply the limit.
        compose->textViewDidChange(*compose->messageView);
        settle();
        EXPECT_EQ(foundation::text::utf16Length(compose->messageView->text()), c.unitsAfter);
        EXPECT_EQ(driver->hasAlert(), c.alert);
        if (driver->hasAlert()) {
            EXPECT_TRUE(driver->exists("'内容不可以超过240个字'"));
            ASSERT_TRUE(driver->pressAlertButton("确定"));
        }
    }
}

TEST_F(CircleComposeTest, MarkedTextIsNotMeasuredUntilItIsCommitted) {
    auto compose = openCompose();
    ASSERT_TRUE(compose);
    ASSERT_TRUE(driver->tap(compose->messageView));
    // 239 units pasted leaves room for one more before the limit.
    ASSERT_TRUE(driver->paste(std::string(239, 'a')));
    // While the input-method text is still marked, its five letters would take the text past 240,
    // yet no alert may appear.
    ASSERT_TRUE(driver->compose("nihao"));
    settle();
    EXPECT_FALSE(driver->hasAlert());
    // Committing the two characters makes 241 units; the first one starts at 239 and stays, the
    // second is cut, which leaves 240.
    ASSERT_TRUE(driver->commit("你好"));
    settle();
    EXPECT_TRUE(driver->hasAlert());
    EXPECT_EQ(foundation::text::utf16Length(compose->messageView->text()), 240u);
}

TEST_F(CircleComposeTest, AlbumPhotosFillTheSlotsInOrderAndVideosAreSkipped) {
    makeAlbum(3);
    auto compose = openCompose();
    ASSERT_TRUE(compose);
    // "取消" and "完成" are the navigation bar's, where a finger reaches them.
    ASSERT_TRUE(openAlbum(*compose));
    // A photo is ticked before cancelling, to check that cancel drops the selection instead of
    // adding it.
    ASSERT_TRUE(driver->tap("ScrollView/Button#1"));
    ASSERT_TRUE(driver->tap("'取消'"));
    driver->advance(0.5);
    EXPECT_FALSE(compose->picker());
    EXPECT_TRUE(compose->imagesArr().empty());
    // The video (after the photos in the grid) is ticked between two photos.
    pickFromAlbum(*compose, {2, 3, 0});
    ASSERT_EQ(compose->imagesArr().size(), 2u);
    EXPECT_EQ(compose->imageCont(), 2);
    // The add button moves to the slot after the last picture: slot 2 when there are two.
    EXPECT_EQ(compose->addImageBtn->frame(), DeliverViewController::slotFrame(2, 320));
    // Two pictures taken in one millisecond keep two keys and two pictures.
    const auto& keys = compose->imagesTempKey();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0], keys[1]);
    auto cache = ImageDownloader::shared().cache();
    // Each picture is in the downloader's memory cache under the file server address plus its key,
    // so the tab can show it before the upload finishes.
    EXPECT_EQ(cache->imageFromMemory(AppConfig::fileServer() + keys[0]), compose->imagesArr()[0]);
    EXPECT_EQ(cache->imageFromMemory(AppConfig::fileServer() + keys[1]), compose->imagesArr()[1]);
}

TEST_F(CircleComposeTest, NinePicturesAtMost) {
    makeAlbum(9);
    auto compose = openCompose();
    ASSERT_TRUE(compose);
    pickFromAlbum(*compose, {0, 1, 2, 3, 4, 5, 6});
    auto album = openAlbum(*compose);
    ASSERT_TRUE(album);
    // After seven pictures the picker allows only 9 − 7 = 2 more.
    EXPECT_EQ(album->maximumNumberOfSelection, 2u);
    for (int tag : {1, 2, 3})
        ASSERT_TRUE(driver->tap("ScrollView/Button#" + std::to_string(tag)));
    // The third tap goes beyond the limit and is not added to the selection.
    EXPECT_EQ(album->selection().size(), 2u);
    ASSERT_TRUE(driver->tap("'完成'"));
    settle();
    EXPECT_EQ(compose->imagesArr().size(), 9u);
    EXPECT_EQ(compose->addImageBtn->frame(), DeliverViewController::slotFrame(9, 320));
    EXPECT_EQ(compose->imageContentViewHeight, 225);
    // With nine pictures the add action is called directly; it shows the nine-picture alert
    // instead of the sheet.
    compose->addImage();
    settle();
    EXPECT_TRUE(driver->exists("'一次最多只能添加9张图片！'"));
}

TEST_F(CircleComposeTest, TheCameraAsksFirstAndOpensOnTheNextTap) {
    auto compose = openCompose();
    ASSERT_TRUE(compose);
    auto& camera = media::Camera::shared();
    camera.showPicture(graphics::Image::create(40, 30));
    // While the permission is undecided, the first openCamera only asks for it and presents
    // nothing.
    camera.setAuthorizationStatus(media::Camera::AuthorizationStatus::NotDetermined);
    compose->openCamera();
    driver->advance(0.5);
    EXPECT_FALSE(compose->picker());
    // The second call finds the permission answered and presents the picker.
    compose->openCamera();
    driver->advance(0.5);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(compose->picker());
    ASSERT_TRUE(picker);
    picker->takePicture();
    driver->advance(0.5);
    EXPECT_EQ(compose->imagesArr().size(), 1u);

    // A refused permission shows the "无法使用相机" alert instead of the picker.
    camera.setAuthorizationStatus(media::Camera::AuthorizationStatus::Denied);
    compose->openCamera();
    driver->advance(0.5);
    EXPECT_TRUE(driver->exists("'无法使用相机'"));
}

TEST_F(CircleComposeTest, TheAudienceFollowsTheOrderOfChoosing) {
    struct Case {
        // Each tap is a pointer to a compose-page member that takes no arguments, called on the
        // page in order.
        std::vector<void (DeliverViewController::*)()> taps;
        std::string range;
    };
    // No taps sends "1,2,4". Tapping teacher twice takes it off and puts it back at the end,
    // giving "1,4,2". Tapping parent, teacher and student in turn leaves an empty range.
    const Case cases[] = {
        {{}, "1,2,4"},
        {{&DeliverViewController::teacherBtn, &DeliverViewController::teacherBtn}, "1,4,2"},
        {{&DeliverViewController::parentBtn, &DeliverViewController::teacherBtn,
          &DeliverViewController::studentBtn},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        auto compose = openCompose();
        ASSERT_TRUE(compose);
        for (auto tap : c.taps)
            ((*compose).*tap)();
        compose->messageView->setText("hello");
        compose->sendClick();
        settle();
        // The range is checked both on the newest row of the tab and in that post's cache entry.
        ASSERT_EQ(page->tableDataSource().front()->messageBody().postRange, c.range);
        EXPECT_EQ(cached(page->tableDataSource().front()->messageBody().postId, "range"), c.range);
        // Post ids come from the clock, so the clock moves on one second to give each case's post
        // its own id.
        foundation::setCurrentDateForTesting(foundation::currentDate() + std::chrono::seconds(1));
    }
}

TEST_F(CircleComposeTest, SendingHandsThePostOverAndWritesItsRowAsFailed) {
    // The publish request is held open, so the post stays unsent and its row keeps showing its
    // failed state.
    http->hold(kPublishPath);
    auto compose = openCompose();
    ASSERT_TRUE(compose);
    // Text of only whitespace and no pictures is refused as empty, and the compose page stays on
    // top.
    compose->messageView->setText("  \n ");
    compose->sendClick();
    settle();
    EXPECT_TRUE(driver->exists("'发送内容不能为空'"));
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    EXPECT_EQ(top(), compose);

    makeAlbum(1);
    // One picture is enough to send the same whitespace text.
    pickFromAlbum(*compose, {0});
    compose->sendClick();
    settle();
    EXPECT_EQ(top(), page);
    const WFMessageBody& body = page->tableDataSource().front()->messageBody();
    // The row shows the whitespace text as empty and marks the post "0", while the cache keeps the
    // raw text and "2".
    EXPECT_EQ(body.posterContent, "");
    EXPECT_EQ(body.isSuccess, "0");
    // An unsent post's id is "-" followed by the minutes, seconds and milliseconds of the pinned
    // clock.
    EXPECT_EQ(body.postId, "-" + foundation::formatCurrentDate("mmssSSS"));
    EXPECT_EQ(*body.posterPostImgUrl, compose->imagesTempKey());
    EXPECT_EQ(cached(body.postId, "content"), "  \n ");
    EXPECT_EQ(cached(body.postId, "isSuccess"), "2");
    EXPECT_EQ(cachedFiles(body.postId), compose->imagesTempKey());
    // After a send the model is kept from reloading, so the pending row is not replaced by a
    // reload.
    EXPECT_FALSE(LoadMessageModel::sharedModel()->canReaload());
    EXPECT_EQ(uploads, 1);
}

TEST_F(CircleComposeTest, TwoPostsComposedInOneMillisecondKeepTwoIds) {
    http->hold(kPublishPath);
    // The clock is not moved between the two sends, so both ids come from the same millisecond.
    for (const char* text : {"first", "second"}) {
        auto compose = openCompose();
        ASSERT_TRUE(compose);
        compose->messageView->setText(text);
        compose->sendClick();
        settle();
    }
    const auto ids = rowIds();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    // Rows are newest first: the second post is row 0.
    EXPECT_EQ(cached(ids[0], "content"), "second");
    EXPECT_EQ(cached(ids[1], "content"), "first");
}

TEST_F(CircleComposeTest, TheComposePageNeedsANetworkAndOpensOnce) {
    // With networkStatus 0, the add-post tap shows the no-connection toast and the tab stays on
    // top.
    user->connection().networkStatus = 0;
    driver->tap("#" + std::to_string(NewFriendViewController::kAddPostTag));
    settle();
    EXPECT_EQ(top(), page);
    EXPECT_EQ(toasts(), (std::vector<std::string>{NewFriendViewController::kNoConnection}));
    user->connection().networkStatus = 2;
    page->nextPage();
    // nextPage is called twice without a settle in between; only one compose page is pushed, so
    // the stack holds the tab and one page.
    page->nextPage();
    settle();
    EXPECT_EQ(nav()->viewControllers().size(), 2u);
}

TEST_F(CircleComposeTest, ThumbnailsFillTheirSlotCentred) {
    // Pictures in three bands (red, green, blue) across their long side: a square thumbnail
    // shows the middle band alone, scaled to fill it.
    const auto banded = [](bool wide) {
        const double band = 30;
        // A wide picture is 90 × 30 and a tall one is 30 × 90, each split into three 30-point
        // squares.
        graphics::Painter painter(wide ? ui::Size{3 * band, band} : ui::Size{band, 3 * band});
        const graphics::Color colours[] = {graphics::Color::red(), graphics::Color::green(),
                                           graphics::Color::blue()};
        for (int i = 0; i < 3; ++i)
            painter.fillRect(wide ? ui::Rect{band * i, 0, band, band} : ui::Rect{0, band * i, band, band},
                             colours[i]);
        return painter.toImage();
    };
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "tall");
        // Filling 60 × 60 scales the short side of 30 up to 60, which makes the long side 180;
        // centred, only the middle 60 of it shows, and that is the green band.
        auto thumb = DeliverViewController::imageCompressForSize(banded(wide), {60, 60});
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->size(), (ui::Size{60, 60}));
        // Points 1, 30 and 58 are checked on the diagonal and along the centre line, staying
        // inside the edges where scaling may blend the colours.
        for (int at : {1, 30, 58}) {
            EXPECT_EQ(thumb->pixelAt(at, at), graphics::Color::green()) << at;
            EXPECT_EQ(thumb->pixelAt(wide ? at : 30, wide ? 30 : at), graphics::Color::green()) << at;
        }
    }
    // For a 375-point-wide screen, the expected frame of slot 5 has equal x and y.
    EXPECT_EQ(DeliverViewController::slotFrame(5, 375), (ui::Rect{91.40625, 91.40625, 78.515625, 78.515625}));
}

} // namespace
} // namespace circle_tab_test
