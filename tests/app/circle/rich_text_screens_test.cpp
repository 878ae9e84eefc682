// A post's rich texts as the renderer draws them: the post text with emoticons, a number and
// a link, the praise line and two comments, each view sized by the layout data's heights.
// What the layout data measured is what each view lays out. With SC_SCREENS_DIR set, the
// screen is also written there with the installed CJK font (scripts/screens refreshes
// docs/screens/ that way).

#include "circle/WFTextView.h"
#include "circle/YMTextData.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Renderer.h"
#include "tests/support/circle_fixture.h"

#include <cstdlib>

using namespace school;

namespace circle_test {
namespace {

class RichTextScreens : public CircleTest {
protected:
    // The post's texts, one view each, down the window; the layout data's height and the
    // view's own for each.
    std::vector<std::pair<float, float>> draw() {
        // The loop runs over a copy because each removal changes the window's own subview list.
        // Clearing first drops the views of an earlier draw.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            v->removeFromSuperview();
        window->setBackgroundColor(ui::Color::white());
        WFMessageBody body;
        body.posterContent = "今天运动会[em:1:]，大家加油[em:6:][em:9:]！报名电话13812345678，详情见"
                             "http://www.school.cn/sports 谢谢各位家长的支持。";
        *body.posterFavour = {"王老师", "李明", "张伟妈妈"};
        *body.favourUidArray = {"11", "12", "13"};
        *body.posterReplies = {{"李明", "12", "1", "", "[em:12:]太棒了，孩子们辛苦了"},
                               {"王老师", "11", "2", "李明", "谢谢[em:3:]"}};
        auto data = YMTextData::create();
        data->setMessageBody(body);
        // The width comes from the main screen, so every measure follows the size the last
        // openWindow gave.
        const float width = static_cast<float>(ui::Screen::main().size().width);
        // The measures are stored in the data's height fields.
        data->unFoldShuoHeight = data->calculateShuoshuoHeightWithWidth(width, true);
        data->favourHeight = data->calculateFavourHeightWithWidth(width);
        data->replyHeight = data->calculateReplyHeightWithWidth(width);

        std::vector<std::pair<float, float>> heights;
        // The first view starts at 30, and each following view is placed 10 below the one above.
        double y = 30;
        const auto place = [&](double x, double w, float height, const MatchedItems& ranges,
                               const std::string& raw, const std::string& shown, auto&& configure) {
            // The view starts at zero height and is configured before its text is given. It then
            // gets the measured height, and its own laid-out height is recorded beside it.
            auto view = WFTextView::initWithFrame({x, y, w, 0});
            view->setAttributedData(ranges);
            configure(*view);
            view->setIsDraw(true);
            view->setOldString(raw, shown);
            view->setFrame({x, y, w, height});
            window->addSubview(view);
            heights.emplace_back(height, view->getTextHeight());
            y += height + 10;
        };
        place(10, YMTextData::postTextWidth(width), data->unFoldShuoHeight, data->attributedDataShuoshuo,
              data->showShuoShuo, data->completionShuoshuo, [](WFTextView& v) { v.setIsFold(false); });
        place(10, YMTextData::praiseLineWidth(width), data->favourHeight, data->attributedDataFavour,
              data->showFavour, data->completionFavour, [&](WFTextView& v) {
                  v.setTextColor(ui::Color::rgb(52, 81, 126));
                  v.setIsFold(false);
                  v.setCanClickAll(false);
                  v.setFavourUidArr(data->favourUidArray);
              });
        // Comments are placed one view each. Each one's height comes from WFTextView::measure over
        // that comment's shown line, not from the total replyHeight.
        for (std::size_t i = 0; i < data->replyDataSource->size(); ++i) {
            const auto& reply = (*data->replyDataSource)[i];
            // commentLine gives the raw line with its tokens, and emotionText turns each token
            // into one blank before measuring.
            const EmotionText shown = ILRegularExpressionManager::emotionText(YMTextData::commentLine(reply));
            place(10, YMTextData::commentLineWidth(width),
                  WFTextView::measure(shown, YMTextData::commentLineWidth(width), false).height,
                  data->attributedDataReply[i], YMTextData::commentLine(reply),
                  data->completionReplySource[i], [&](WFTextView& v) {
                      v.setIsFold(false);
                      // The index and uid go with the comment's taps.
                      v.setReplyIndex(static_cast<long>(i));
                      v.setReplyUid(reply.replyUid);
                  });
        }
        // Lets pending layout and drawing run before the caller checks heights or snapshots the
        // window.
        driver->settle();
        return heights;
    }
};

TEST_F(RichTextScreens, APostsTextsAsMeasured) {
    for (const auto& [measured, laidOut] : draw())
        EXPECT_EQ(measured, laidOut);
    // Four views: the post text, the praise line and two comments.
    EXPECT_EQ(driver->findAll("WFTextView").size(), 4u);
    auto painter = ui::Renderer::snapshot(*window, 1.0);
    ASSERT_TRUE(painter);

    const char* dir = std::getenv("SC_SCREENS_DIR");
    // Without SC_SCREENS_DIR the test ends after the checks with the fixed metrics.
    if (!dir) return;
    auto font = graphics::FontMetrics::freetype();
    ASSERT_TRUE(font);
    // The installed font's metrics replace the fixed ones, so the texts are drawn again and each
    // measured height must still match its laid-out one.
    graphics::FontMetrics::setCurrent(font);
    for (const ui::Size size : {ui::Size{320, 568}}) {
        openWindow(size);
        for (const auto& [measured, laidOut] : draw())
            EXPECT_EQ(measured, laidOut);
        // "%@" takes the directory string, giving for example "circle-richtext-320x568.png" in it.
        const std::string file = foundation::format(
            "%@/circle-richtext-%dx%d.png", dir, static_cast<int>(size.width), static_cast<int>(size.height));
        // The screen is written at scale 2.
        EXPECT_TRUE(ui::Renderer::writePng(*window, file, 2.0)) << file;
    }
}

} // namespace
} // namespace circle_test
