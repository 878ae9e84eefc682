// The message cell: where it puts the time label, the head, the bubble and the name, how it
// shows the send state, its picture and voice bubbles, and the touches it hands on.

#include "chat/ChartCell.h"
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "tests/support/chat_fixture.h"

using namespace school;

namespace chat_test {
namespace {

using graphics::Image;
using graphics::Rect;

// Keeps the argument of each call the cell hands up, in call order, so tests can check both what
// was passed and that nothing else was.
class RecordingCellDelegate : public ChartCellDelegate {
public:
    void chartCell(ChartCell&, const std::string& content) override { voiceTaps.push_back(content); }
    void imageFullScreem(const std::shared_ptr<ui::ImageView>& view, const std::string& url) override {
        pictureTaps.emplace_back(view, url);
    }
    void showPersonDetail(const std::string& uid) override { personCards.push_back(uid); }
    void repeatActionWith(const ui::IndexPath& idx) override { resends.push_back(idx); }

    std::vector<std::string> voiceTaps;
    std::vector<std::pair<std::shared_ptr<ui::ImageView>, std::string>> pictureTaps;
    std::vector<std::string> personCards;
    std::vector<ui::IndexPath> resends;
};

// Filled positionally as messageType, msgType, destType, content, showTime, isSuccess, msgId. The
// defaults make another person's text outside a group, with send state "1".
struct Row {
    int messageType = 0;
    const char* msgType = "0";
    const char* destType = "0";
    const char* content = "你好";
    const char* showTime = "";
    const char* isSuccess = "1";
    const char* msgId = "m-1";
};

class ChartCellTest : public ChatTest {
protected:
    // Every message built by frameFor uses the head key seeded here, so the other side's head is
    // theirHead, while own messages take their head from the user's icon view.
    ChartCellTest() {
        seedHeadPicture("head-9", theirHead);
        user->iconImageView()->setImage(myHead);
    }

    // Builds the laid-out frame the cell is given. Without a cellKind, the frame's cell kind
    // follows the row's msgType, and the send state is set on the frame rather than on the
    // message.
    std::shared_ptr<ChartCellFrame> frameFor(const Row& row, const char* cellKind = nullptr) {
        auto m = std::make_shared<ChartMessage>();
        m->messageType = row.messageType;
        m->msgType = row.msgType;
        m->destType = row.destType;
        m->content = row.content;
        m->showTime = row.showTime;
        m->msgId = row.msgId;
        m->icon = "head-9";
        m->xm = "王丽";
        auto frame = std::make_shared<ChartCellFrame>();
        frame->setChartMessage(m);
        frame->chartCellMsgType = cellKind ? cellKind : row.msgType;
        frame->isSuccess = row.isSuccess;
        return frame;
    }

    // A cell of the row's kind in the window, configured and laid out.
    std::shared_ptr<ChartCell> show(const Row& row) {
        auto kind = std::string(row.msgType);
        // The reuse identifier carries the message kind, for example chart-2 for voice, matching
        // the hand-made voice cell further down.
        auto cell = ChartCell::create("chart-" + kind);
        configure(*cell, row);
        window->addSubview(cell);
        cell->setDelegate(delegate);
        driver->settle();
        return cell;
    }
    void configure(ChartCell& cell, const Row& row) {
        auto frame = frameFor(row);
        // Width 320 matches the geometry tests, and the height comes from the frame's own row
        // height. Calling this on a cell already shown mimics a table reusing it for another row.
        cell.setFrame({0, 0, 320, frame->cellHeight});
        cell.setCellFrame(frame);
        driver->settle();
    }

    std::shared_ptr<Image> theirHead = Image::create(4, 4, 1.0, ui::Color::blue());
    std::shared_ptr<Image> myHead = Image::create(4, 4, 1.0, ui::Color::green());
    std::shared_ptr<RecordingCellDelegate> delegate = std::make_shared<RecordingCellDelegate>();
};

// Worked example, theirs with time: the 27 by 17 time label is centred at (320 − 27) / 2 = 146.5,
// and 34 is the frame's 17 plus one label height. The text label is inset 20 on their side and
// 12.5 on mine and is 30 narrower than the bubble; an own name sits at x 330, outside the 320-wide
// cell, with no width.
TEST_F(ChartCellTest, PlacesTimeHeadBubbleAndName) {
    const struct {
        const char* name;
        Row row;
        Rect time, head, bubble, xm;
        const char* bubblePicture;
        double labelX;
        ui::Color textColor;
        std::shared_ptr<Image> headImage;
    } cases[] = {
        // clang-format off
        // The head and bubble sit one time-label height below their rectangles.
        {"theirs with time", {0, "0", "0", "你好", "10:30"}, {146.5, 5, 27, 17}, {5, 34, 40, 40},
         {50, 34, 69, 35}, {60, 34, 270, 15}, ChartCell::kBubbleOthers, 20, ui::Color::black(), theirHead},
        {"mine", {1, "0", "0", "你好"}, {0, 0, 0, 0}, {275, 0, 40, 40}, {196, 0, 69, 35}, {330, 0, 0, 15},
         ChartCell::kBubbleMine, 12.5, ui::Color::white(), myHead},
        // The sender's name above another person's bubble in a group.
        {"theirs in a group", {0, "0", "1", "你好"}, {0, 0, 0, 0}, {5, 0, 40, 40}, {50, 18, 69, 35},
         {60, 0, 270, 15}, ChartCell::kBubbleOthers, 20, ui::Color::black(), theirHead},
        // clang-format on
    };
    for (const auto& c : cases) {
        auto cell = show(c.row);
        EXPECT_EQ(cell->lastTime->frame(), c.time) << c.name;
        EXPECT_EQ(cell->lastTime->text(), c.row.showTime) << c.name;
        EXPECT_EQ(cell->icon->frame(), c.head) << c.name;
        EXPECT_EQ(cell->icon->image(), c.headImage) << c.name;
        EXPECT_EQ(cell->chartView->frame(), c.bubble) << c.name;
        EXPECT_EQ(cell->xmLabel->frame(), c.xm) << c.name;
        EXPECT_EQ(cell->xmLabel->text(), "王丽") << c.name;
        const auto& back = cell->chartView->backImageView();
        ASSERT_TRUE(back->image()) << c.name;
        EXPECT_EQ(back->image()->name(), c.bubblePicture) << c.name;
        EXPECT_FALSE(back->image()->isPlaceholder()) << c.name;
        EXPECT_EQ(back->frame(), (Rect{0, 0, c.bubble.width(), c.bubble.height()})) << c.name;
        const auto& label = cell->chartView->contentLabel();
        EXPECT_EQ(label->frame(), (Rect{c.labelX, 0, c.bubble.width() - 30, c.bubble.height()})) << c.name;
        EXPECT_EQ(label->textColor(), c.textColor) << c.name;
        EXPECT_EQ(label->text(), "你好") << c.name;
        // Removing each cell leaves the window holding only the next case's cell.
        cell->removeFromSuperview();
    }
}

TEST_F(ChartCellTest, ShowsTheSendStateItIsGiven) {
    auto cell = show({1, "0", "0", "你好", "", "0", "t-1"});
    auto resendShown = [&] { return !cell->repeatBtn->isHidden(); };
    EXPECT_TRUE(cell->active->isAnimating());
    EXPECT_FALSE(resendShown());
    // Spinner and resend button share one point: W/16 left of the bubble, 20 below the head's top.
    EXPECT_EQ(cell->active->center(), (ui::Point{196 - 20, 20}));

    // The window marked it failed: the resend button, no spinner.
    configure(*cell, {1, "0", "0", "你好", "", "2", "t-1"});
    EXPECT_FALSE(cell->active->isAnimating());
    EXPECT_TRUE(cell->active->isHidden());
    EXPECT_TRUE(resendShown());
    // The resend button is a 20-point square around the spinner's point: 176 − 10 = 166 and 20 −
    // 10 = 10.
    EXPECT_EQ(cell->repeatBtn->frame(), (Rect{166, 10, 20, 20}));
    ASSERT_TRUE(cell->repeatBtn->backgroundImage(ui::ControlState::Normal));
    EXPECT_EQ(cell->repeatBtn->backgroundImage(ui::ControlState::Normal)->name(), ChartCell::kResendPicture);

    // Handed to another row: a received message shows neither.
    configure(*cell, {0, "0", "0", "收到", "", "1", "r-7"});
    EXPECT_FALSE(cell->active->isAnimating());
    EXPECT_FALSE(resendShown());
    // The cell's msgId follows whatever row it was last configured with.
    EXPECT_EQ(cell->msgId, "r-7");

    // Sending again, then a state it does not know: hidden, with no frame.
    configure(*cell, {1, "0", "0", "你好", "", "0", "t-2"});
    EXPECT_TRUE(cell->active->isAnimating());
    configure(*cell, {1, "0", "0", "你好", "", "x", "t-2"});
    EXPECT_FALSE(cell->active->isAnimating());
    EXPECT_FALSE(resendShown());
    EXPECT_EQ(cell->repeatBtn->frame(), Rect{});

    driver->advance(30);
    EXPECT_FALSE(resendShown()) << "the cell keeps no time-out of its own";
}

// An unknown side (messageType 3) sets no head picture, so the cell keeps the previous row's. The
// bubble also gets no background and its label no inset.
TEST_F(ChartCellTest, AnUnknownSideKeepsTheHeadAndHasNoBubblePicture) {
    auto cell = show({0, "0", "0", "你好"});
    ASSERT_EQ(cell->icon->image(), theirHead);
    configure(*cell, {3, "0", "0", "其他"});
    EXPECT_EQ(cell->icon->image(), theirHead);
    EXPECT_FALSE(cell->chartView->backImageView()->image());
    EXPECT_EQ(cell->chartView->contentLabel()->frame().x(), 0);
    EXPECT_EQ(cell->chartView->contentLabel()->text(), "其他");
}

TEST_F(ChartCellTest, PictureAndVoiceBubbles) {
    const ui::Color green = ChartCell::ownMediaGreen();
    auto mine = show({1, "1", "0", "pic-1"});
    EXPECT_TRUE(mine->chartView->isHidden());
    EXPECT_EQ(mine->chartImageView()->frame(), (Rect{200, 0, 60, 70}));
    EXPECT_EQ(mine->chartImageView()->borderColor(), green);
    EXPECT_EQ(mine->chartImageView()->borderWidth(), 2);
    EXPECT_EQ(mine->chartImageView()->contentMode(), ui::ContentMode::ScaleAspectFill);

    // Pictures take the same 18-point drop below a group name as text bubbles, and the border
    // colour marks the side: green for own, white for theirs.
    auto theirs = show({0, "1", "1", "pic-2"});
    EXPECT_EQ(theirs->chartImageView()->frame(), (Rect{60, 18, 60, 70}));
    EXPECT_EQ(theirs->chartImageView()->borderColor(), ui::Color::white());

    auto myVoice = ChartCell::create("chart-2");
    // The duration text comes from the cell's time field, so it is set before the cell is
    // configured.
    myVoice->time = "7\"";
    configure(*myVoice, {1, "2", "0", "20150901103000123"});
    window->addSubview(myVoice);
    driver->settle();
    EXPECT_TRUE(myVoice->chartView->isHidden());
    // An own voice bubble is 80 wide at x 180, with its 40-wide icon on the right and the
    // right-aligned time on the left. Another person's mirrors this, with the icon at 0 and the
    // time at 50.
    EXPECT_EQ(myVoice->wavView()->frame(), (Rect{180, 0, 80, 40}));
    EXPECT_EQ(myVoice->wavImageView()->frame(), (Rect{40, 5, 40, 35}));
    EXPECT_EQ(myVoice->wavImageView()->image()->name(), "ic_sound00.png");
    EXPECT_EQ(myVoice->wavImageView()->backgroundColor(), green);
    EXPECT_EQ(myVoice->wavTime()->frame(), (Rect{0, 5, 30, 30}));
    EXPECT_EQ(myVoice->wavTime()->textAlignment(), ui::TextAlignment::Right);
    EXPECT_EQ(myVoice->wavTime()->text(), "7\"");

    auto theirVoice = show({0, "2", "0", "amr-1"});
    EXPECT_EQ(theirVoice->wavView()->frame(), (Rect{60, 0, 80, 40}));
    EXPECT_EQ(theirVoice->wavImageView()->frame(), (Rect{0, 5, 40, 35}));
    EXPECT_EQ(theirVoice->wavImageView()->image()->name(), "ic_sound10.png");
    EXPECT_EQ(theirVoice->wavTime()->frame(), (Rect{50, 5, 30, 30}));

    // Playing animates the side's frames, once a second, until the window stops it.
    myVoice->startAnimation();
    // Each side uses its own image series: the idle picture ends in 00 or 10, and the animation
    // frames start at 01 or 11. Their voice bubble stays white while playing.
    const auto& frames = myVoice->wavImageView()->animationImages();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0]->name(), "ic_sound01.png");
    EXPECT_EQ(frames[2]->name(), "ic_sound03.png");
    EXPECT_EQ(myVoice->wavImageView()->animationDuration(), 1.0);
    driver->advance(5);
    EXPECT_TRUE(myVoice->wavImageView()->isAnimating());
    theirVoice->startAnimation();
    EXPECT_EQ(theirVoice->wavImageView()->animationImages()[0]->name(), "ic_sound11.png");
    EXPECT_EQ(theirVoice->wavImageView()->backgroundColor(), ui::Color::white());
}

TEST_F(ChartCellTest, TouchesGoToTheWindow) {
    auto picture = show({0, "1", "0", "pic-2"});
    // The picture tap passes the tapped image view and the file server address joined to the
    // message content; the voice tap passes the content itself.
    EXPECT_TRUE(driver->tap(picture->chartImageView()));
    ASSERT_EQ(delegate->pictureTaps.size(), 1u);
    EXPECT_EQ(delegate->pictureTaps[0].first, picture->chartImageView());
    EXPECT_EQ(delegate->pictureTaps[0].second, AppConfig::fileServer() + "pic-2");
    picture->removeFromSuperview();

    auto voice = show({0, "2", "0", "amr-1"});
    EXPECT_TRUE(driver->tap(voice->wavView()));
    EXPECT_EQ(delegate->voiceTaps, std::vector<std::string>{"amr-1"});
    voice->removeFromSuperview();

    // Only a voice cell plays.
    auto text = show({0, "0", "0", "你好"});
    // play on a text cell reaches no delegate, so the voice-tap count stays at one.
    text->play();
    EXPECT_EQ(delegate->voiceTaps.size(), 1u);
    text->removeFromSuperview();

    auto failed = show({1, "0", "0", "你好", "", "2", "t-1"});
    // The index is read when the resend button is tapped, so setting it after show is enough; a
    // resend opens no person card.
    failed->idx = ui::IndexPath::forRow(4, 0);
    EXPECT_TRUE(driver->tap(failed->repeatBtn));
    EXPECT_EQ(delegate->resends, std::vector<ui::IndexPath>{ui::IndexPath::forRow(4, 0)});
    EXPECT_TRUE(delegate->personCards.empty());
}

// Long-pressing the bubble shows a single copy item, makes the cell first responder and records
// the pressed bubble as currentChartView. Copying puts the displayed text, with its emoticon key
// already replaced, on the pasteboard and undoes all three.
TEST_F(ChartCellTest, LongPressCopiesTheBubbleText) {
    auto cell = show({0, "0", "0", "明天[微笑]见"});
    auto& menu = ui::MenuController::shared();
    ui::Pasteboard::general().clear();

    ASSERT_TRUE(driver->longPress(cell->chartView, 1.0));
    EXPECT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.itemTitles(), std::vector<std::string>{"拷贝"});
    EXPECT_TRUE(cell->isFirstResponder());
    EXPECT_EQ(cell->currentChartView, cell->chartView);
    // A second press keeps one observation of each menu notification.
    ASSERT_TRUE(driver->longPress(cell->chartView, 1.0));
    auto& center = foundation::NotificationCenter::defaultCenter();
    EXPECT_EQ(center.observerCount(ui::kMenuControllerWillShowMenuNotification), 1u);
    EXPECT_EQ(center.observerCount(ui::kMenuControllerWillHideMenuNotification), 1u);

    ASSERT_TRUE(driver->tap("MenuView/Button'拷贝'")) << driver->dump();
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("明天\U0001F60A见"));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(cell->isFirstResponder());
    EXPECT_FALSE(cell->currentChartView);

    // A tap beside the menu only closes it.
    ui::Pasteboard::general().clear();
    ASSERT_TRUE(driver->longPress(cell->chartView, 1.0));
    driver->tapAt({300, 500});
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_FALSE(ui::Pasteboard::general().string());
    EXPECT_FALSE(cell->isFirstResponder());
}

} // namespace
} // namespace chat_test
