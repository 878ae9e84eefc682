// The own cover picture: the choice, the crop, the upload and the registration.

#include "circle_tab_fixture.h"
#include "platform/media/Camera.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"

namespace circle_tab_test {
namespace {

// Tests how the circle tab changes the user's own cover picture: the crop rectangle, the upload
// with its registration request, and camera access. SetUp caches post 41 by user 10101 before the
// tab is shown, so a new cover can be checked in the cache rows as well as on the user. turning
// reads the cover indicator to show whether an upload is running. presented looks at the page
// first and then at the tab controller, because a modal page may be presented by either.
class CircleCoverTest : public CircleTabFixture {
protected:
    void SetUp() override {
        CircleTabFixture::SetUp();
        cachePost(41, "2026-12-14 09:00:00", 10101);
        showCircle();
    }
    bool turning() const { return page->coverIndicator()->isAnimating(); }
    // What shows modally over the tab, whoever presented it.
    std::shared_ptr<ui::ViewController> presented() const {
        if (auto shown = page->presentedViewController()) return shown;
        return tabs->presentedViewController();
    }
};

TEST_F(CircleCoverTest, TheCutKeepsTheTopOfATallPictureAndTheMiddleOfAWideOne) {
    struct Case {
        ui::Size picture;
        ui::Rect kept;
    };
    // All three cases are cut against a 320 × 190 area.
    const ui::Size area{320, 190};
    // 640 × 960 keeps its full width, and its height becomes 640 × 190 / 320 = 380, taken from the
    // top. 1280 × 480 keeps its full height; its width becomes 480 × 320 / 190 ≈ 808.42, centred
    // at x = (1280 − 808.42) / 2 ≈ 235.789. 640 × 380 already has the area's shape and is kept
    // whole.
    const Case cases[] = {
        {{640, 960}, {0, 0, 640, 380}},
        {{1280, 480}, {(1280 - 480 * 320.0 / 190) / 2, 0, 480 * 320.0 / 190, 480}},
        {{640, 380}, {0, 0, 640, 380}},
    };
    for (const Case& c : cases) {
        const ui::Rect kept = NewFriendViewController::cutRect(c.picture, area);
        EXPECT_NEAR(kept.x(), c.kept.x(), 1e-9);
        EXPECT_NEAR(kept.y(), c.kept.y(), 1e-9);
        EXPECT_NEAR(kept.width(), c.kept.width(), 1e-9);
        EXPECT_NEAR(kept.height(), c.kept.height(), 1e-9);
    }
    EXPECT_NEAR(NewFriendViewController::cutRect({1280, 480}, area).x(), 235.789, 1e-3);
}

TEST_F(CircleCoverTest, ANewCoverIsUploadedRegisteredAndShownEverywhere) {
    // errAnswer(0) makes the registration succeed, and the upload answers with state 0 and a key.
    answers[kTopIconPath] = errAnswer(0);
    uploadAnswer = Value::object({{"state", 0}, {"key", "cover-new"}});
    auto picture = graphics::Image::create(640, 960);
    page->upLoadImage(picture);
    // The indicator turns as soon as the upload starts, and stops only once the upload and
    // registration have settled.
    EXPECT_TRUE(turning());
    settle();
    EXPECT_FALSE(turning());
    ASSERT_TRUE(upload());
    const auto& form = *upload()->form;
    // The upload form's first field is location=head and the file goes as file.png.
    EXPECT_EQ(form.fields[0], (std::pair<std::string, std::string>{"location", "head"}));
    EXPECT_EQ(form.file->fileName, "file.png");
    // The key returned by the upload is what is registered as topIcon.
    EXPECT_EQ(http->bodies(kTopIconPath)[0]["data"]["topIcon"], Value("cover-new"));
    EXPECT_EQ(user->coverImag(), "cover-new");
    auto shown = page->headerView()->backgroundView->image();
    ASSERT_TRUE(shown);
    // The shown cover is cropped to the header background's shape at the width of the picture: 640
    // wide, and tall by the frame's height-to-width ratio.
    EXPECT_EQ(shown->size(), (ui::Size{640, 640 * page->headerView()->backgroundView->frame().height() /
                                                page->headerView()->backgroundView->frame().width()}));
    EXPECT_EQ(user->coverImageView()->image(), shown);
    // The new cover also reaches post 41's cached row and the cover cache for user 10101.
    EXPECT_EQ(cached("41", "coverImg"), "cover-new");
    EXPECT_EQ(CircleCache::current().coverImage("10101"), "cover-new");
}

TEST_F(CircleCoverTest, ARefusedUploadOrRegistrationStopsTheIndicatorAndSaysSo) {
    struct Case {
        const char* name;
        Value upload;
        Value registration;
        std::size_t registrations;
    };
    // A refused upload, or one with no key, never sends the registration. A refused registration
    // is sent once. Each case shows the cover-failed toast.
    const Case cases[] = {
        {"upload refused", Value::object({{"state", 1}}), errAnswer(0), 0},
        {"upload without key", Value::object({{"state", 0}}), errAnswer(0), 0},
        {"registration refused", Value(), errAnswer(3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request log is cleared so each case counts only its own registrations.
        http->clearRequests();
        uploadAnswer = c.upload;
        answers[kTopIconPath] = c.registration;
        page->upLoadImage(graphics::Image::create(100, 100));
        settle();
        EXPECT_FALSE(turning());
        EXPECT_EQ(http->count(kTopIconPath), c.registrations);
        const auto shownToasts = toasts();
        EXPECT_NE(std::find(shownToasts.begin(), shownToasts.end(),
                            std::string(NewFriendViewController::kCoverFailed)),
                  shownToasts.end());
        EXPECT_EQ(user->coverImag(), "");
        // Two seconds pass before the next case begins.
        driver->advance(2);
    }
    // Without a network the upload does not start, so the indicator never turns.
    user->connection().networkStatus = 0;
    page->upLoadImage(graphics::Image::create(100, 100));
    EXPECT_FALSE(turning());
}

TEST_F(CircleCoverTest, TheCameraOpensOnlyWithItsPermission) {
    auto& camera = media::Camera::shared();
    camera.showPicture(graphics::Image::create(40, 30));
    camera.setAuthorizationStatus(media::Camera::AuthorizationStatus::NotDetermined);
    // The cover's action sheet offers "拍照", which asks for permission while the permission is
    // undecided and presents nothing.
    page->changeBackgroundImage();
    driver->advance(0.5);
    ASSERT_TRUE(driver->pressAlertButton("拍照"));
    driver->advance(0.5);
    EXPECT_FALSE(presented()) << "nobody was asked yet: nothing happens";

    camera.setAuthorizationStatus(media::Camera::AuthorizationStatus::Denied);
    page->openCamera();
    driver->advance(0.5);
    EXPECT_TRUE(driver->exists("'无法使用相机'"));
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    driver->advance(0.5);

    camera.setAuthorizationStatus(media::Camera::AuthorizationStatus::Authorized);
    page->openCamera();
    driver->advance(0.5);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(presented());
    ASSERT_TRUE(picker);
    // The cover camera opens with editing allowed.
    EXPECT_TRUE(picker->allowsEditing());
}

} // namespace
} // namespace circle_tab_test
