// A conversation's bubbles as the renderer draws them: text, picture and voice
// messages of both sides, a failed and a sending one, over the input bar. With
// SC_SCREENS_DIR set, the screens are also written there with the installed CJK font
// (scripts/screens refreshes docs/screens/ that way).

#include "chat/ChartCell.h"
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/KeyBordVIew.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/chat_fixture.h"

#include <cstdlib>

using namespace school;

namespace chat_test {
namespace {

struct Line {
    int messageType;
    const char* msgType;
    const char* content;
    const char* showTime;
    const char* isSuccess;
    const char* voiceLength;
};

const Line kConversation[] = {
    {0, "0", "明天下午三点开家长会，请准时参加。", "昨天 18:30", "1", ""},
    {1, "0", "好的，一定准时到。", "", "1", ""},
    {0, "1", "pic-notice", "", "1", ""},
    {1, "2", "amr-mine", "", "1", "4\""},
    {0, "2", "amr-theirs", "", "1", "12\""},
    {1, "0", "需要带什么材料吗？", "18:42", "2", ""},
    {1, "0", "我可能会晚到十分钟", "", "0", ""},
};

// Just enough of a conversation window to show its rows over the input bar.
class Conversation : public ui::ViewController,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public KeyBordVIewDelegate {
public:
    void viewDidLoad() override {
        setTitle("王丽");
        const ui::Size screen = ui::Screen::main().size();
        view()->setBackgroundColor(ui::Color::rgb(235, 235, 235));
        for (const Line& line : kConversation) {
            auto m = std::make_shared<ChartMessage>();
            m->messageType = line.messageType;
            m->msgType = line.msgType;
            m->content = line.content;
            m->showTime = line.showTime;
            m->destType = "0";
            m->icon = "head-wl";
            m->msgId = foundation::format("m-%d", static_cast<int>(frames.size()));
            auto frame = std::make_shared<ChartCellFrame>();
            frame->setChartMessage(m);
            frame->chartCellMsgType = line.msgType;
            frame->isSuccess = line.isSuccess;
            frames.push_back(frame);
        }
        table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 50});
        table->setBackgroundColor(ui::Color::clear());
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        auto self = std::static_pointer_cast<Conversation>(shared_from_this());
        table->setDataSource(self);
        table->setDelegate(self);
        view()->addSubview(table);
        bar->textViewShowView(self, self);
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(frames.size()); }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
        return frames[path.row]->cellHeight;
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& path) override {
        const auto& frame = frames[path.row];
        const std::string identifier = "chart-" + frame->chartCellMsgType;
        auto cell =
            std::dynamic_pointer_cast<ChartCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
        if (!cell) cell = ChartCell::create(identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->time = kConversation[path.row].voiceLength;
        cell->setCellFrame(frame);
        cell->xmLabel->setHidden(true);
        cell->idx = path;
        if (frame->chartCellMsgType == "1")
            cell->chartImageView()->setImage(graphics::Image::named("1-3.png"));
        return cell;
    }
    void talkBtnClick(ui::TextView&) override {}
    void chatToolShow(ui::Button&) override {}
    void chatToolHide() override {}

    std::vector<std::shared_ptr<ChartCellFrame>> frames;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<KeyBordVIew> bar = std::make_shared<KeyBordVIew>();
};

class ChatScreens : public ChatTest {
protected:
    void draw(ui::Size size) {
        openWindow(size);
        seedHeadPicture("head-wl", graphics::Image::named("ic_head.png"));
        // The own head picture named by the log-in's record, its download still on the way:
        // the placeholder shows.
        http->hold("/head-mine");
        user->setIcon("head-mine");
        conversation = std::make_shared<Conversation>();
        window->setRootViewController(std::make_shared<mainNavViewController>(conversation));
        driver->settle();
        conversation->table->scrollToRowAtIndexPath({0, static_cast<int>(conversation->frames.size()) - 1},
                                                    ui::TableViewScrollPosition::Bottom, false);
        driver->settle();
    }
    std::shared_ptr<ChartCell> row(int index) {
        return std::dynamic_pointer_cast<ChartCell>(conversation->table->cellForRowAtIndexPath({0, index}));
    }

    std::shared_ptr<Conversation> conversation;
};

TEST_F(ChatScreens, BubblesOfEveryKind) {
    const ui::Size sizes[] = {{320, 568}, {375, 667}};
    for (const auto& size : sizes) {
        draw(size);
        auto painter = ui::Renderer::snapshot(*window, 1.0);
        // A pixel at a point of a view's own coordinates.
        auto at = [&](const std::shared_ptr<ui::View>& v, ui::Point p) {
            return painter->pixelAt(v->convertPoint(p, nullptr));
        };

        // My text on the green bubble, theirs on white.
        auto mine = row(1);
        auto theirs = row(0);
        ASSERT_TRUE(mine && theirs);
        ASSERT_TRUE(mine->icon->image());
        EXPECT_EQ(mine->icon->image()->name(), "ic_head.png");
        EXPECT_FALSE(mine->icon->image()->isPlaceholder()) << "the drawn picture, not a grey box";
        const auto green = at(mine->chartView, {mine->chartView->bounds().width() / 2, 5});
        EXPECT_GT(green.g, green.r + 0.4) << size.width;
        const auto bounds = theirs->chartView->bounds();
        const auto white = at(theirs->chartView, {bounds.width() - 15, bounds.height() - 10});
        EXPECT_GT(white.r, 0.95) << size.width;
        EXPECT_GT(white.b, 0.95) << size.width;

        // The picture, the voice bubbles with their lengths, the failed and the sending one.
        EXPECT_FALSE(row(2)->chartImageView()->isHidden());
        EXPECT_EQ(row(3)->wavTime()->text(), "4\"");
        EXPECT_EQ(row(4)->wavTime()->text(), "12\"");
        auto failed = row(5);
        EXPECT_FALSE(failed->repeatBtn->isHidden());
        const auto red = at(failed->repeatBtn, {4, 10});
        EXPECT_GT(red.r, red.g + 0.4) << size.width;
        EXPECT_TRUE(row(6)->active->isAnimating());
        EXPECT_TRUE(driver->exists("'发送'"));
    }

    const char* dir = std::getenv("SC_SCREENS_DIR");
    if (!dir) return;
    auto font = graphics::FontMetrics::freetype();
    ASSERT_TRUE(font);
    graphics::FontMetrics::setCurrent(font);
    for (const auto& size : sizes) {
        draw(size);
        const std::string file = foundation::format("%@/chat-%dx%d.png", dir, static_cast<int>(size.width),
                                                    static_cast<int>(size.height));
        EXPECT_TRUE(ui::Renderer::writePng(*window, file, 2.0)) << file;
    }
}

} // namespace
} // namespace chat_test
