// The barcode reader over zbar and the camera's frames: which frames count as new, which
// pictures it plays, and its torch.

#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Painter.h"
#include "platform/media/BarcodeReader.h"
#include "platform/media/Camera.h"
#include "tests/support/code_pictures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using media::BarcodeReader;
using media::Camera;
using school::test::qrCode;

std::vector<std::string> textsOf(const std::vector<media::BarcodeResult>& results) {
    std::vector<std::string> out;
    for (const auto& r : results)
        out.push_back(r.text.value_or("(none)"));
    return out;
}

TEST(BarcodeReader, ReadsEveryCodeOfAPictureWithItsKindAndPicture) {
    graphics::Painter painter({640, 300});
    painter.fillRect({0, 0, 640, 300}, graphics::Color::white());
    painter.drawImage(*qrCode("0:13800000001", 200), {40, 50, 200, 200});
    painter.drawImage(*qrCode("4:K9RW2HQ7TNXE", 200), {400, 50, 200, 200});
    BarcodeReader reader;
    const auto results = reader.read(*painter.toImage());
    ASSERT_EQ(results.size(), 2u);
    auto texts = textsOf(results);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"0:13800000001", "4:K9RW2HQ7TNXE"}));
    for (const auto& r : results) {
        EXPECT_EQ(r.type, "QR-Code");
        // The code's own part of the picture: the modules without most of the quiet zone.
        ASSERT_TRUE(r.image);
        EXPECT_GT(r.image->pixelWidth(), 120);
        EXPECT_LT(r.image->pixelWidth(), 200);
    }
    // The same picture reads the same again: nothing is kept from one picture to the next.
    EXPECT_EQ(reader.read(*painter.toImage()).size(), 2u);
}

TEST(BarcodeReader, TransparentPartsAreWhitePaper) {
    // Dark modules on nothing at all, as a picture with an alpha channel may come.
    auto code = media::QRCode::create("1:3Z7CTYTPJ738", {240, 240}, graphics::Color::black(),
                                      graphics::Color::clear());
    BarcodeReader reader;
    EXPECT_EQ(textsOf(reader.read(*code)), std::vector<std::string>{"1:3Z7CTYTPJ738"});
    std::vector<std::uint8_t> grey;
    BarcodeReader::greyscale(*graphics::Image::create(2, 1, 1.0, graphics::Color::clear()), grey);
    EXPECT_EQ(grey, (std::vector<std::uint8_t>{255, 255}));
}

class CameraTest : public ::testing::Test {
protected:
    ~CameraTest() override { camera.setSource(""); }
    std::string put(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(foundation::FileManager::writeFileAtomically(path, *qrCode(text, 60)->pngData()));
        return path;
    }
    Camera camera;
    foundation::TemporaryDirectory dir;
};

TEST_F(CameraTest, AStillPictureIsOneFrameUntilWhatIsInFrontChanges) {
    camera.setSource(dir.file("nothing-here"));
    EXPECT_FALSE(camera.isAvailable());
    EXPECT_FALSE(camera.nextFrame().image);
    const std::string path = put("a.png", "A");
    camera.setSource(path);
    ASSERT_TRUE(camera.isAvailable());
    const auto first = camera.nextFrame();
    ASSERT_TRUE(first.image);
    EXPECT_EQ(camera.nextFrame().number, first.number);
    // The same file put in front again, and a held picture, are new frames.
    camera.setSource(path);
    const auto again = camera.nextFrame();
    EXPECT_NE(again.number, first.number);
    camera.showPicture(school::test::blankFrame());
    const auto held = camera.nextFrame();
    EXPECT_NE(held.number, again.number);
    EXPECT_EQ(held.image->pixelWidth(), 640);
    EXPECT_EQ(camera.nextFrame().number, held.number);
    // A taken photo of a held picture is that picture.
    auto photo = camera.captureFrame();
    ASSERT_TRUE(photo);
    EXPECT_EQ((*graphics::Image::decode(*photo))->pixelWidth(), 640);
}

TEST_F(CameraTest, AFolderOfPicturesPlaysThemInTurn) {
    put("1.png", "A");
    put("2.png", "B");
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(dir.file("notes.txt"), std::string("x")));
    camera.setSource(dir.path());
    BarcodeReader reader;
    std::vector<std::string> seen;
    std::uint64_t last = 0;
    for (int i = 0; i < 3; ++i) {
        const auto frame = camera.nextFrame();
        EXPECT_NE(frame.number, last);
        last = frame.number;
        seen.push_back(textsOf(reader.read(*frame.image)).at(0));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "A"}));
    // A file that is no picture shows nothing.
    camera.setSource(dir.file("notes.txt"));
    EXPECT_FALSE(camera.nextFrame().image);
}

TEST_F(CameraTest, TheTorchOnlyWhereThereIsOne) {
    EXPECT_FALSE(camera.hasTorch());
    EXPECT_FALSE(camera.setTorchOn(true));
    EXPECT_FALSE(camera.isTorchOn());
    camera.setHasTorch(true);
    EXPECT_TRUE(camera.setTorchOn(true));
    EXPECT_TRUE(camera.isTorchOn());
    camera.setHasTorch(false);
    EXPECT_FALSE(camera.isTorchOn());
}

} // namespace
