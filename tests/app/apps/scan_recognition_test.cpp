// Real recognition: QR codes made by qrencode, held in front of the camera as a phone would
// see them, are read by the scan screen; pictures without a code leave it scanning.

#include "platform/graphics/Painter.h"
#include "platform/media/BarcodeReader.h"
#include "scan_fixture.h"

namespace scan_test {
namespace {

using namespace school::test;
using media::QRCode;

// Type 0 marks an account code, so isAddFriend hands the caller the part after ':'.
constexpr const char* kAccount = "0:13800000001";

class ScanRecognitionTest : public ScanFixture {};

// Each picture is shown on a freshly opened screen and must yield the same number, after which the
// camera is off.
TEST_F(ScanRecognitionTest, CodesAsACameraSeesThemAreRead) {
    struct Case {
        const char* name;
        std::shared_ptr<graphics::Image> picture;
    };
    // At 240 the code is three times the 80 x 80 copy used in the scaled case.
    const auto code = qrCode(kAccount, 240);
    const std::vector<Case> cases{
        {"level H", frameWith(*code)},
        {"level L", frameWith(*qrCode(kAccount, 240, QRCode::Level::L))},
        {"turned a quarter", frameWith(*turned(*code))},
        {"a third of the size", frameWith(*code->scaledToSize({80, 80}))},
        {"on a busy background", frameWith(*code, Scene::Busy)},
        {"small and turned on a busy background", frameWith(*turned(*qrCode(kAccount, 120)), Scene::Busy)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("isAddFriend");
        show(c.picture);
        EXPECT_EQ(called, std::vector<std::string>{"13800000001"});
        // The caller has it: the camera is off.
        EXPECT_FALSE(scan->isScanning());
    }
}

TEST_F(ScanRecognitionTest, PicturesWithoutACodeKeepItScanning) {
    open("isLogin");
    for (const auto& picture :
         {blankFrame(), noiseFrame(), frameWith(*blankFrame({200, 200}), Scene::Busy)}) {
        show(picture);
        // A full second leaves room for several capture frames, yet nothing is read, no alert
        // shows and no "scanResult:" line is logged.
        driver->advance(1);
        EXPECT_TRUE(scan->isScanning());
        EXPECT_EQ(busyText(), "");
        EXPECT_EQ(alertText(), "");
        EXPECT_EQ(stack->topViewController(), scan);
    }
    EXPECT_FALSE(loggedStartingWith("scanResult:"));
}

TEST_F(ScanRecognitionTest, OfTwoCodesTheFirstTheReaderReportsCounts) {
    graphics::Painter painter(kFrameSize);
    painter.fillRect({0, 0, kFrameSize.width, kFrameSize.height}, graphics::Color::white());
    painter.drawImage(*qrCode("0:13800000001", 200), {60, 140, 200, 200});
    painter.drawImage(*qrCode("0:13800000002", 200), {380, 140, 200, 200});
    const auto picture = painter.toImage();
    media::BarcodeReader reader;
    // The reader is run on its own first to confirm that it sees both codes.
    const auto seen = reader.read(*picture);
    ASSERT_EQ(seen.size(), 2u);
    open("isAddFriend");
    show(picture);
    ASSERT_EQ(called.size(), 1u);
    // The screen passes on exactly one number, the one the reader lists first. called holds it
    // without "0:", so the prefix is added back to compare with the reader's text.
    EXPECT_EQ("0:" + called.front(), *seen.front().text);
}

} // namespace
} // namespace scan_test
