// The pop-up menu, the picture pickers over the photo album and the camera, as a screen uses
// them: entries chosen or dismissed, pictures listed, drawn and picked, frames taken.

#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/media/Camera.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlbumPickerController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

#include <functional>

using namespace ui;

namespace {

// Keeps each picked original image. On cancel it dismisses the picker itself, without animation. A
// pick does not dismiss, so tests close the picker themselves after picking.
struct PickerListener : ImagePickerControllerDelegate {
    std::vector<std::shared_ptr<graphics::Image>> picked;
    int cancelled = 0;
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController&,
                                                    const ImagePickerInfo& info) override {
        picked.push_back(info.originalImage);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancelled;
        picker.dismissViewController(false);
    }
};

// Points the shared photo library and camera at subfolders of a temporary directory. Nothing
// creates those folders until put or putFramedPhoto runs.
struct PickerMenuTest : UiTest {
    PickerMenuTest() {
        window->setRootViewController(root);
        media::PhotoLibrary::shared().setFolder(folder.path() + "/album");
        media::Camera::shared().setSource(folder.path() + "/camera");
    }
    // Both sources are shared across tests, so they are reset to "". Camera authorization is also
    // set back to Authorized in case a test changed it.
    ~PickerMenuTest() override {
        media::PhotoLibrary::shared().setFolder("");
        media::Camera::shared().setSource("");
        media::Camera::shared().setAuthorizationStatus(media::Camera::AuthorizationStatus::Authorized);
    }
    // A picture of that width, 10 high, in the folder under that name.
    void put(const std::string& dir, const std::string& name, int width) {
        // A failed ASSERT here returns only from put; the calling test goes on.
        ASSERT_TRUE(foundation::FileManager::createDirectories(dir));
        auto image = graphics::Image::create(width, 10);
        ASSERT_TRUE(foundation::FileManager::writeFileAtomically(dir + "/" + name, *image->pngData()));
    }
    // Source and delegate are set before presenting without animation, and settle lets the
    // picker's views appear before the driver looks for them.
    std::shared_ptr<ImagePickerController> present(ImagePickerSourceType type) {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setSourceType(type);
        picker->setDelegate(listener);
        root->presentViewController(picker, false);
        driver.settle();
        return picker;
    }

    foundation::TemporaryDirectory folder;
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<PickerListener> listener = std::make_shared<PickerListener>();
    test::Driver driver{window};
};

TEST_F(PickerMenuTest, AMenuRunsTheChosenEntryOnceAndATouchElsewhereOnlyClosesIt) {
    const struct {
        const char* name;
        const char* tap; // an entry's title, or "" for a touch outside the entries
        std::vector<std::string> ran;
    } cases[] = {
        {"first entry", "查看好友信息", {"look"}},
        {"second entry", "删除聊天记录", {"delete"}},
        {"outside", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ran;
        // This first menu is replaced at once by the next call, so only the second one's entries
        // can run.
        PopupMenu::showMenuInView(*window, {250, 13, 20, 50},
                                  {{"查看好友信息", nullptr, [&] { ran.push_back("look"); }},
                                   {"删除聊天记录", nullptr, [&] { ran.push_back("delete"); }}});
        // A second menu takes the first one's place.
        auto menu = PopupMenu::showMenuInView(*window, {250, 13, 20, 50},
                                              {{"查看好友信息", nullptr, [&] { ran.push_back("look"); }},
                                               {"删除聊天记录", nullptr, [&] { ran.push_back("delete"); }}});
        // Replacing a menu leaves a single PopupMenu in the tree.
        EXPECT_EQ(driver.findAll("PopupMenu").size(), 1u);
        // An empty title means a touch at (20, 500), far from the anchor at (250, 13), which must
        // close the menu and run nothing.
        if (*c.tap)
            EXPECT_TRUE(driver.tap(std::string("Button'") + c.tap + "'"));
        else
            driver.tapAt({20, 500});
        EXPECT_EQ(ran, c.ran);
        // Whether an entry ran or not, the menu is gone afterwards, so no entry can run twice.
        EXPECT_FALSE(PopupMenu::shownIn(*window));
    }
}

TEST_F(PickerMenuTest, TheAlbumListsItsPicturesInNameOrderAndHandsOverTheOneTapped) {
    // Before put, the album folder does not exist, so the library is unavailable.
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary))
        << "no folder, no album";
    const std::string album = media::PhotoLibrary::shared().folder();
    // Written out of name order on purpose: a.png (10 wide) sorts first as #1 and b.png (20 wide)
    // second as #2. Tapping "#2" must therefore hand over a 20-pixel-wide picture.
    put(album, "b.png", 20);
    put(album, "a.png", 10);
    // Two bytes that do not decode as an image, plus a text file; neither shows in the picker.
    ASSERT_TRUE(
        foundation::FileManager::writeFileAtomically(album + "/broken.jpg", foundation::Data{'x', 'y'}));
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(album + "/notes.txt", foundation::Data{'x'}));
    ASSERT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));

    auto picker = present(ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(picker->numberOfAssets(), 2u) << "a picture that does not decode is left out";
    ASSERT_TRUE(driver.tap("#2"));
    ASSERT_EQ(listener->picked.size(), 1u);
    EXPECT_EQ(listener->picked[0]->pixelWidth(), 20);

    // The listener's cancel handler does the dismissing.
    ASSERT_TRUE(driver.tap("Button'取消'"));
    EXPECT_EQ(listener->cancelled, 1);
    EXPECT_FALSE(root->presentedViewController());

    // Saving adds a file and never replaces one.
    auto saved = media::PhotoLibrary::shared().save(*graphics::Image::create(5, 5)->pngData(), "png");
    ASSERT_TRUE(saved);
    // Four files: a.png, b.png, broken.jpg and the saved one. So assets() lists image files
    // whether or not they decode, unlike the picker's count, and leaves out notes.txt.
    EXPECT_EQ(media::PhotoLibrary::shared().assets().size(), 4u);
    // Empty data with the extension "../png" is refused.
    EXPECT_FALSE(media::PhotoLibrary::shared().save({}, "../png"));
}

// A photo of 300 x 200 with a red frame 30 wide around green, as in an album.
void putFramedPhoto(const std::string& dir) {
    // Red fills the whole photo, then green covers 30 to 270 by 30 to 170, leaving a 30-wide red
    // frame.
    ASSERT_TRUE(foundation::FileManager::createDirectories(dir));
    graphics::Painter painter({300, 200});
    painter.fillRect({0, 0, 300, 200}, graphics::Color::red());
    painter.fillRect({30, 30, 240, 140}, graphics::Color::green());
    ASSERT_TRUE(
        foundation::FileManager::writeFileAtomically(dir + "/framed.png", *painter.toImage()->pngData()));
}

// Each picker draws a photo as a square thumbnail: the whole photo scaled down until it fills
// the square, the middle of its longer side kept (the red frame's top and bottom show, its
// left and right sides are cut), in no more pixels than the square shows.
TEST_F(PickerMenuTest, EachPickerShowsAPhotoScaledToFillItsSquare) {
    putFramedPhoto(media::PhotoLibrary::shared().folder());
    // At scale 2, a 150-pixel thumbnail is a 75-point square. Filling it scales the photo by
    // 75/200 = 0.375 to 112.5 x 75 points. The overflow of (112.5 − 75)/2 = 18.75 points is cut
    // from each side, which is 50 photo pixels, more than the 30-pixel frame, so the square's left
    // and right edges are green. The top and bottom frame shows as 30 × 0.375 = 11.25 points of
    // red, which covers the probes 4 points in.
    ui::Screen::main().setScale(2);
    const auto album = [this]() -> std::shared_ptr<ViewController> {
        auto picker = std::make_shared<AlbumPickerController>();
        root->presentViewController(picker, false);
        return picker;
    };
    const auto single = [this]() -> std::shared_ptr<ViewController> {
        return present(ImagePickerSourceType::PhotoLibrary);
    };
    const std::pair<const char*, std::function<std::shared_ptr<ViewController>()>> pickers[] = {
        {"album picker", album}, {"picture picker", single}};
    for (const auto& [name, open] : pickers) {
        SCOPED_TRACE(name);
        auto picker = open();
        driver.settle();
        // The first cell, tag 1, inside the picker's scroll view.
        auto cell = driver.findAs<Button>("ScrollView/Button#1");
        ASSERT_TRUE(cell);
        ASSERT_TRUE(cell->currentImage());
        EXPECT_EQ(cell->currentImage()->pixelWidth(), 150);
        EXPECT_EQ(cell->currentImage()->pixelHeight(), 150);

        // Converting to nullptr gives window coordinates, which match the snapshot taken at scale
        // 1.
        const Rect square = cell->convertRect(cell->bounds(), nullptr);
        auto shown = Renderer::snapshot(*window, 1)->toImage();
        const auto colourAt = [&](double x, double y) {
            const auto c =
                shown->pixelAt(static_cast<int>(square.minX() + x), static_cast<int>(square.minY() + y));
            // Only strong red or strong green count; anything blended near an edge is "other".
            return c.r > 0.8 && c.g < 0.2 ? "red" : c.g > 0.8 && c.r < 0.2 ? "green" : "other";
        };
        const double side = square.width(), mid = side / 2;
        EXPECT_STREQ(colourAt(mid, 4), "red") << "the frame's top";
        EXPECT_STREQ(colourAt(mid, side - 4), "red") << "the frame's bottom";
        EXPECT_STREQ(colourAt(mid, mid), "green");
        EXPECT_STREQ(colourAt(4, mid), "green") << "the left of the photo is cut, not squeezed in";
        EXPECT_STREQ(colourAt(side - 4, mid), "green");
        // Dismissed and settled, so the next picker can be presented on root.
        picker->dismissViewController(false);
        driver.settle();
    }
}

TEST_F(PickerMenuTest, TheCameraTakesItsFramesInTurn) {
    // Before put, the camera source folder does not exist, so the camera is unavailable.
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    const std::string camera = media::Camera::shared().source();
    put(camera, "frame-1.png", 30);
    put(camera, "frame-2.png", 40);
    ASSERT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    // Two frames are taken in turn and then wrap around, so three takes give widths 30, 40, 30.
    for (int width : {30, 40, 30}) {
        SCOPED_TRACE(width);
        auto picker = present(ImagePickerSourceType::Camera);
        // Taking a picture reports it to the listener but leaves the picker up, so the test
        // dismisses it below.
        ASSERT_TRUE(driver.tap("Button'拍照'"));
        ASSERT_FALSE(listener->picked.empty());
        EXPECT_EQ(listener->picked.back()->pixelWidth(), width);
        picker->dismissViewController(false);
        driver.settle();
    }
}

} // namespace
