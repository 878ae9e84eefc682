// The picture viewer (pages, double tap zoom, single tap close), the reply and praise pop-up
// and the message box, on the manual clock.

#include "circle/ArticleCell.h"
#include "circle/IncludeImageCell.h"
#include "circle/WFActionSheet.h"
#include "circle/WFHudView.h"
#include "circle/WFPopView.h"
#include "circle/YMShowImageView.h"
#include "circle/recordView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/circle_fixture.h"

using namespace school;

namespace circle_test {
namespace {

class PictureViewerTest : public CircleTest {
protected:
    // The viewer as the post detail page shows it: over a black view, closed by fading both.
    std::shared_ptr<YMShowImageView> open(int clickTag, std::vector<YMShowImageView::Picture> pictures) {
        black = ui::View::create(window->bounds());
        black->setBackgroundColor(ui::Color::black());
        window->addSubview(black);
        auto viewer = YMShowImageView::initWithFrame(window->bounds(), clickTag, std::move(pictures));
        viewer->show(black, [this] { ++closes; });
        driver->settle();
        return viewer;
    }
    static std::shared_ptr<ui::ScrollView> pageOf(YMShowImageView& viewer, int i) {
        return std::dynamic_pointer_cast<ui::ScrollView>(
            viewer.viewWithTagShared(YMShowImageView::kPageTag + i));
    }
    void doubleTap(ui::Point p) {
        driver->tapAt(p);
        driver->tapAt(p);
        driver->advance(ui::ScrollView::kSettleDuration);
    }

    std::shared_ptr<ui::View> black;
    int closes = 0;
    std::vector<std::shared_ptr<graphics::Image>> pictures = {
        graphics::Image::create(20, 20), graphics::Image::create(30, 20), graphics::Image::create(20, 30)};
};

TEST_F(PictureViewerTest, OpensOnTheGivenPictureAndFadesIn) {
    auto viewer = open(10001, {pictures[0], pictures[1], pictures[2]});
    EXPECT_EQ(viewer->alpha(), 0);
    driver->advance(YMShowImageView::kFadeInSeconds);
    EXPECT_EQ(viewer->alpha(), 1);
    EXPECT_EQ(viewer->page(), 2);
    EXPECT_EQ(viewer->scrollView()->contentOffset(), (ui::Point{640, 0}));
    for (int i = 0; i < 3; ++i) {
        auto page = pageOf(*viewer, i);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->frame(), (ui::Rect{320.0 * i, 0, 320, 568}));
        auto image =
            std::dynamic_pointer_cast<ui::ImageView>(page->viewWithTagShared(YMShowImageView::kImageTag + i));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->image(), pictures[static_cast<std::size_t>(i)]);
    }

    // A picture view shows its picture; a name only one of the circle's pictures, any other
    // name an empty black page.
    auto view = ui::ImageView::create();
    view->setImage(pictures[1]);
    auto named = open(9999, {view, std::string("../../../etc/passwd"), std::string("favour-5.png")});
    const auto imageOf = [&](int i) {
        return std::static_pointer_cast<ui::ImageView>(
                   pageOf(*named, i)->viewWithTagShared(YMShowImageView::kImageTag + i))
            ->image();
    };
    EXPECT_EQ(imageOf(0), pictures[1]);
    EXPECT_FALSE(imageOf(1));
    ASSERT_TRUE(imageOf(2));
    EXPECT_EQ(imageOf(2)->name(), "favour-5.png");
}

TEST_F(PictureViewerTest, DoubleTapZoomsAndSingleTapCloses) {
    auto viewer = open(9999, {pictures[0], pictures[1]});
    driver->advance(1);
    auto first = pageOf(*viewer, 0);
    doubleTap({100, 200});
    EXPECT_NEAR(first->zoomScale(), 1.9, 1e-9);
    EXPECT_NEAR(first->contentOffset().x, 100 * 1.9 - 160, 1e-6);
    EXPECT_NEAR(first->contentOffset().y, 200 * 1.9 - 284, 1e-6);
    doubleTap({100, 200});
    EXPECT_EQ(first->zoomScale(), 1);
    EXPECT_EQ(closes, 0); // the double taps' first taps closed nothing

    // A swipe turns the page and takes the zoom off its neighbour; the viewer's flag stays:
    // the first double tap there zooms out (no change), the second in.
    doubleTap({160, 284});
    ASSERT_NEAR(first->zoomScale(), 1.9, 1e-9);
    viewer->scrollView()->drag({-200, 0});
    driver->advance(ui::ScrollView::kSettleDuration);
    EXPECT_EQ(viewer->page(), 1);
    EXPECT_EQ(first->zoomScale(), 1);
    auto second = pageOf(*viewer, 1);
    doubleTap({160, 284});
    EXPECT_EQ(second->zoomScale(), 1);
    doubleTap({160, 284});
    EXPECT_NEAR(second->zoomScale(), 1.9, 1e-9);
    EXPECT_EQ(closes, 0);

    // A finger swipe on a page at its own size turns the pager too.
    doubleTap({160, 284});
    ASSERT_TRUE(driver->pan(viewer, {200, 0}));
    driver->advance(ui::ScrollView::kSettleDuration);
    EXPECT_EQ(viewer->page(), 0);

    // One tap closes, once no second tap has come.
    driver->tapAt({160, 284});
    EXPECT_EQ(closes, 0);
    driver->advance(0.4);
    EXPECT_EQ(closes, 1);
}

class PopViewTest : public CircleTest {};

TEST_F(PopViewTest, SlidesOutAndBackIn) {
    auto host = ui::View::create({0, 0, 320, 400});
    window->addSubview(host);
    auto pop = WFPopView::initailzerWFOperationView();
    std::vector<int> pressed;
    pop->didSelectedOperationCompletion = [&](int tag) {
        pressed.push_back(tag);
        EXPECT_FALSE(pop->shouldShowed); // told once it has started to close
    };

    pop->showAtView(host, {300, 100, 0, 0}, true);
    EXPECT_TRUE(pop->shouldShowed);
    EXPECT_EQ(pop->superview(), host.get());
    EXPECT_EQ(pop->frame(), (ui::Rect{300, 95, 0, 34}));
    driver->advance(WFPopView::kShowSeconds);
    EXPECT_EQ(pop->frame(), (ui::Rect{180, 95, 120, 34}));
    EXPECT_EQ(pop->replyButton()->currentTitle(), "评论");
    EXPECT_EQ(pop->likeButton()->currentTitle(), "已赞");
    EXPECT_EQ(pop->likeButton()->frame(), (ui::Rect{60, 0, 60, 34}));

    // Out already: only the target moves.
    pop->showAtView(host, {300, 200, 0, 0}, false);
    driver->advance(1);
    EXPECT_EQ(pop->frame(), (ui::Rect{180, 95, 120, 34}));
    EXPECT_EQ(pop->targetRect, (ui::Rect{300, 200, 0, 0}));

    ASSERT_TRUE(driver->tap(pop->likeButton()));
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_EQ(pop->superview(), host.get());
    driver->advance(WFPopView::kDismissSeconds);
    EXPECT_EQ(pop->superview(), nullptr);
    EXPECT_EQ(pop->frame(), (ui::Rect{300, 195, 0, 34}));
    EXPECT_EQ(pop->likeButton()->currentTitle(), "");

    // In already: nothing. Out again, and dismissed and shown again before the box is in:
    // it stays out.
    pop->dismiss();
    pop->showAtView(host, {300, 100, 0, 0}, false);
    driver->advance(1);
    EXPECT_EQ(pop->likeButton()->currentTitle(), "赞");
    pop->dismiss();
    driver->advance(0.1);
    pop->showAtView(host, {300, 100, 0, 0}, false);
    driver->advance(1);
    EXPECT_EQ(pop->superview(), host.get());
    EXPECT_TRUE(pop->shouldShowed);
}

class MessageBoxTest : public CircleTest {
protected:
    // The box in the window, shown or not (its own alpha stays 0).
    std::vector<std::shared_ptr<WFHudView>> boxes() const {
        std::vector<std::shared_ptr<WFHudView>> found;
        for (const auto& view : window->subviews())
            if (auto box = std::dynamic_pointer_cast<WFHudView>(view)) found.push_back(box);
        return found;
    }
};

TEST_F(MessageBoxTest, PopsInFadesAndLeaves) {
    WFHudView::showMsg("已复制", window);
    ASSERT_EQ(boxes().size(), 1u);
    const auto box = boxes().front();
    EXPECT_EQ(box->superview(), window.get());
    EXPECT_EQ(box->center(), (ui::Point{160, 284}));
    EXPECT_EQ(box->bounds().size, (ui::Size{160, 50}));
    EXPECT_EQ(box->labelText->frame().y(), 18);
    EXPECT_EQ(box->alpha(), 0);
    EXPECT_NEAR(box->presentationAlpha(), 0.2, 1e-9);
    EXPECT_NEAR(box->presentationTransform().scaleX, 1.2, 1e-9);
    driver->advance(0.6);
    EXPECT_NEAR(box->presentationAlpha(), 0.92, 1e-9);
    EXPECT_NEAR(box->presentationTransform().scaleX, 1.0, 1e-9);
    driver->advance(0.6);
    EXPECT_EQ(box->superview(), nullptr);

    // A text over two lines stands 8 from the top; wider than the box, it wraps within 160.
    auto tall = WFHudView::initWithMsg("这是一条很长很长的消息，它在盒子里要折成好几行才能放得下");
    EXPECT_EQ(tall->labelText->frame().y(), 8);
    EXPECT_LE(tall->labelText->frame().width(), 160);
    EXPECT_GT(tall->labelText->frame().height(), 32);

    // No window to show in: nothing.
    window->setHidden(true);
    WFHudView::showMsg("无处", nullptr);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(MessageBoxTest, TheActionSheetRemembersItsItem) {
    WFActionSheet sheet(std::string("操作"), nullptr, std::string("取消"), std::nullopt, {"删除"});
    sheet.actionIndex = 3;
    EXPECT_EQ(sheet.actionIndex, 3);
    EXPECT_EQ(sheet.numberOfButtons(), 2);
    // The day cells only name their views.
    IncludeImageCell image;
    ArticleCell article;
    recordView badge;
    EXPECT_EQ(image.dayLabel, nullptr);
    EXPECT_EQ(article.className(), "ArticleCell");
    EXPECT_EQ(badge.className(), "recordView");
}

} // namespace
} // namespace circle_test
