/*
 * Tests the block wrappers around alerts and action sheets, and the lookup of a capture connection
 * by media type. Each alert or sheet is shown, the driver settles the UI, and then it presses a
 * button by index or by title. The test then checks which callback got the index: the block when
 * one was given, the delegate when none was. The sheet tests also check button counts, where the
 * cancel button sits and when a sheet holds a block. The last test builds connections from input
 * ports and checks which one the lookup returns.
 */
#include "common/widgets/AVCamUtilities.h"
#include "common/widgets/BlockAlerts.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "tests/support/widgets_fixture.h"

#include <string>
#include <vector>

using namespace school;

namespace {

// Records every index the alert reports to its delegate, so the test can show the delegate is
// skipped while a block is set and used when none is.
class RecordingDelegate : public ui::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { clicked.push_back(index); }
    std::vector<int> clicked;
};

using BlockAlertTest = WidgetsTest;

TEST_F(BlockAlertTest, AlertReportsThePressedIndexToTheBlockAlone) {
    auto delegate = std::make_shared<RecordingDelegate>();
    // Each index gets a fresh alert and a fresh record, so a stray second callback would show up
    // as an extra entry.
    for (int index : {0, 1}) {
        auto alert = std::make_shared<ui::AlertView>("提示", "确定删除吗？", delegate, "取消",
                                                     std::vector<std::string>{"确定"});
        std::vector<int> pressed;
        AlertViewBlock::showWithBlock(*alert, [&](int i) { pressed.push_back(i); });
        driver->settle();
        ASSERT_TRUE(driver->hasAlert());
        ASSERT_TRUE(driver->pressAlertButton(index));
        // Exactly one entry: the block is called once per press, with the index that was pressed.
        EXPECT_EQ(pressed, std::vector<int>{index});
    }
    // The delegate given to each alert heard none of these presses while a block was attached.
    EXPECT_TRUE(delegate->clicked.empty());

    // Without a block the alert keeps its delegate.
    auto alert = std::make_shared<ui::AlertView>("提示", "", delegate, "知道了");
    AlertViewBlock::showWithBlock(*alert, nullptr);
    driver->settle();
    ASSERT_TRUE(driver->pressAlertButton(0));
    EXPECT_EQ(delegate->clicked, std::vector<int>{0});
}

TEST_F(BlockAlertTest, SheetFromTitlesCallsOncePerTouch) {
    const std::vector<std::string> titles{"拍照", "从相册选择", "保存"};
    // Indices 0 to 3 cover the three titles and the cancel button, which makes the fourth button.
    for (int index = 0; index < 4; ++index) {
        std::vector<int> pressed;
        auto sheet =
            ActionSheetBlock::actionSheetCancleTitle("取消", titles, [&](int i) { pressed.push_back(i); });
        // Three titles plus the cancel button give four buttons, and the cancel index points at
        // the cancel title.
        ASSERT_EQ(sheet->numberOfButtons(), 4);
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
        sheet->showInView(*window);
        driver->settle();
        ASSERT_TRUE(driver->pressAlertButton(index));
        EXPECT_EQ(pressed, std::vector<int>{index});
    }

    std::vector<std::string> many(300, "项");
    auto capped = ActionSheetBlock::actionSheetCancleTitle("取消", many);
    // Of the 300 titles the sheet keeps 240, so with the cancel button it has 241 buttons.
    EXPECT_EQ(capped->numberOfButtons(), 241);
    // With no titles at all, only the cancel button is left.
    EXPECT_EQ(ActionSheetBlock::actionSheetCancleTitle("取消", std::nullopt)->numberOfButtons(), 1);
}

TEST_F(BlockAlertTest, ShowInViewWithAndWithoutBlock) {
    int last = -1;
    auto sheet = ActionSheetBlock::actionSheetCancleTitle("取消", std::vector<std::string>{"删除"});
    // A sheet built without a block reports none until showInView gives it one.
    EXPECT_FALSE(ActionSheetBlock::selectBlock(*sheet));
    ActionSheetBlock::showInView(*sheet, *window, nullptr);
    driver->settle();
    ASSERT_TRUE(driver->pressAlertButton(0));

    ActionSheetBlock::showInView(*sheet, *window, [&](int i) { last = i; });
    driver->settle();
    // With one title the cancel button comes last, at index 1, and the block receives that index.
    ASSERT_TRUE(driver->pressAlertButton("取消"));
    EXPECT_EQ(last, 1);
    EXPECT_TRUE(ActionSheetBlock::selectBlock(*sheet));
}

} // namespace

// The lookup walks the connections in list order and returns the first one that has any input port
// of the requested type, even when other ports come before the match.
TEST(AVCamUtilitiesTest, FindsTheFirstConnectionWithAnInputOfTheMediaType) {
    using media::CaptureConnection;
    auto audio =
        std::make_shared<CaptureConnection>(std::vector<media::CaptureInputPort>{{media::kMediaTypeAudio}});
    auto video = std::make_shared<CaptureConnection>(
        std::vector<media::CaptureInputPort>{{media::kMediaTypeAudio}, {media::kMediaTypeVideo}});
    auto video2 =
        std::make_shared<CaptureConnection>(std::vector<media::CaptureInputPort>{{media::kMediaTypeVideo}});
    // video comes before video2 and also carries an audio port, so list order decides which one is
    // returned.
    EXPECT_EQ(AVCamUtilities::connectionWithMediaType(media::kMediaTypeVideo, {audio, video, video2}), video);
    EXPECT_EQ(AVCamUtilities::connectionWithMediaType(media::kMediaTypeAudio, {video2, audio}), audio);
    // No match, or an empty list, gives nullptr.
    EXPECT_EQ(AVCamUtilities::connectionWithMediaType(media::kMediaTypeVideo, {audio}), nullptr);
    EXPECT_EQ(AVCamUtilities::connectionWithMediaType(media::kMediaTypeVideo, {}), nullptr);
}
