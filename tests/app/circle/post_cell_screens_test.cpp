// The post cell's forms as the renderer draws them, under the feed header: a post with
// pictures, praise and comments; an own post being sent (its picture still in memory), an own
// post that failed, a post with praise only. The pictures come from the file server (the fake
// transport answers with pictures of the package). With SC_SCREENS_DIR set the screens are
// also written there with the installed CJK font (scripts/screens refreshes docs/screens/
// that way).

#include "circle/TableHeaderView.h"
#include "common/session/AppConfig.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "post_cell_fixture.h"

#include <cstdlib>
#include <map>

namespace circle_test {
namespace {

// Fixes now, as the time tests do, and answers HTTP by exact URL. The file server address plus a
// key gets status 200 with that image file's bytes; any other URL gets a transport failure.
class PostCellScreens : public PostCellTest {
protected:
    PostCellScreens() {
        // The posts' times two hours back, and so on.
        foundation::setDefaultTimeZone("Asia/Shanghai");
        foundation::setCurrentDateForTesting(
            *foundation::parseDate("2015-09-01 12:00:00", "yyyy-MM-dd HH:mm:ss"));
        // Every picture the cells ask for is one of the package's.
        const std::map<std::string, std::string> files = {{"pic-0", "friend_background_iphone.png"},
                                                          {"pic-1", "h5_bg_6.png"},
                                                          {"pic-2", "bg_banner.png"},
                                                          {"pic-3", "friend_background_ipad.png"},
                                                          {"icon-201", "ic_personal_information_women.png"},
                                                          {"icon-100", "ic_personal_information_man.png"}};
        http->setResponder([files](const net::FakeHttpTransport::Request& request) {
            for (const auto& [key, file] : files)
                if (request.url == AppConfig::fileServer() + key) {
                    auto bytes = foundation::FileManager::readFile(graphics::Image::resourceDirectory() +
                                                                   "/images/" + file);
                    net::HttpResponse response;
                    response.status = 200;
                    // If the file cannot be read, the answer is still 200 but with an empty body.
                    if (bytes) response.body.assign(bytes->begin(), bytes->end());
                    return response;
                }
            return net::FakeHttpTransport::transportFailure();
        });
    }

    // Cells one under another, as a table would place them, under the header; their total
    // height.
    double stack(const std::vector<std::shared_ptr<YMTextData>>& rows, bool header) {
        // Iterates over a copy because removeFromSuperview changes the window's own subview list.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            v->removeFromSuperview();
        window->setBackgroundColor(ui::Color::white());
        const double W = ui::Screen::main().size().width;
        double y = 0;
        if (header) {
            auto band = TableHeaderView::initWithFrame({0, 0, W, W * 200 / 320 - 10});
            band->iconBorder->setBackgroundColor(ui::Color::rgb(236, 236, 236));
            band->nameLb->setText("陈静");
            window->addSubview(band);
            y = band->frame().maxY();
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto cell = show(rows[i], static_cast<int>(i));
            // show() placed the cell at y 0; it is moved here to the running y.
            cell->setFrame({0, y, W, YMTableViewCell::heightForRow(*rows[i])});
            auto separator = ui::View::create({0, cell->frame().maxY() - 0.5, W, 0.5});
            separator->setBackgroundColor(ui::Color::rgb(224, 224, 224));
            window->addSubview(separator);
            y = cell->frame().maxY();
        }
        driver->settle();
        return y;
    }

    // The first post is by uid "201" and carries emoji codes, a link, three pictures, three
    // praises, a comment and a reply whose fourth field is "李明". The second is an own post with
    // bracketed audience "[1,2,4]" and one picture.
    std::vector<std::shared_ptr<YMTextData>> feed() {
        auto first = body("12", "201");
        first.posterContent =
            "今天运动会[em:1:]，大家加油[em:6:]！详情见http://www.school.cn/sports 谢谢各位家长。";
        addPictures(first, 3);
        for (const auto& [name, uid] : std::vector<std::pair<std::string, std::string>>{
                 {"王老师", "7"}, {"李明", "31"}, {"张伟妈妈", "8"}}) {
            first.posterFavour->push_back(name);
            first.favourUidArray->push_back(uid);
            first.posterFavourInfo->push_back({name, uid, name, "3"});
        }
        addComment(first, "李明", "31", "[em:12:]太棒了，孩子们辛苦了");
        first.posterReplies->push_back({"王老师", "7", "c7", "李明", "谢谢[em:3:]"});
        first.repliesUidArray->push_back("7");
        auto second = body("11", "100");
        second.posterContent = "下午三点家长会，请准时参加。";
        second.postRange = "[1,2,4]";
        addPictures(second, 1);
        return {LoadDataModel::measuredRow(first), LoadDataModel::measuredRow(second)};
    }

    // Own posts with negative ids: isSuccess "0" is the one the test finds as "发送中...", and "2" is
    // the one found as "重发". The sending post has an image but no URL, so it asks the file server
    // for nothing. The praised post lists the current user ("我", "100") among its praises.
    std::vector<std::shared_ptr<YMTextData>> states() {
        auto sending = body("-4512345", "100");
        sending.posterContent = "刚拍的照片";
        sending.isSuccess = "0";
        sending.postRange = "";
        sending.posterPostImage->push_back(graphics::Image::named("h5_bg_5s.png"));
        auto failed = body("-4512399", "100");
        failed.posterContent = "网络不好，这条没有发出去";
        failed.isSuccess = "2";
        failed.postRange = "4";
        auto praised = body("9", "201");
        praised.posterContent = "周五放假通知：本周五下午不上课。";
        praised.isFavour = true;
        addPraise(praised);
        praised.posterFavour->push_back("我");
        praised.favourUidArray->push_back("100");
        return {LoadDataModel::measuredRow(sending), LoadDataModel::measuredRow(failed),
                LoadDataModel::measuredRow(praised)};
    }
};

TEST_F(PostCellScreens, TheFormsOfAPost) {
    // The two feed rows under the header are taller than the 568-point window.
    EXPECT_GT(stack(feed(), true), 568);
    EXPECT_EQ(driver->findAll("YMTableViewCell").size(), 2u);
    // The pictures came from the file server.
    auto first = driver->findAs<YMTableViewCell>("YMTableViewCell");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->imageArray().size(), 3u);
    // Not a placeholder and not the unchecked-picture image, so the responder's bytes reached the
    // cell.
    EXPECT_FALSE(first->imageArray()[0]->image()->isPlaceholder());
    EXPECT_NE(first->imageArray()[0]->image()->name(), "btn_picture_unchecked.png");
    ASSERT_TRUE(ui::Renderer::snapshot(*window, 1.0));
    stack(states(), false);
    EXPECT_TRUE(driver->exists("Button'发送中...'"));
    EXPECT_TRUE(driver->exists("Button'重发'"));

    const char* dir = std::getenv("SC_SCREENS_DIR");
    // Without SC_SCREENS_DIR the test ends here; nothing is written.
    if (!dir) return;
    auto font = graphics::FontMetrics::freetype();
    ASSERT_TRUE(font);
    // The FreeType metrics are installed only after the checks above, so those checks ran with the
    // default metrics.
    graphics::FontMetrics::setCurrent(font);
    for (const ui::Size size : {ui::Size{320, 568}, ui::Size{375, 667}}) {
        openWindow(size);
        stack(feed(), true);
        // Named by window size, e.g. "circle-cells-320x568.png", and drawn at scale 2.
        const std::string file = foundation::format(
            "%@/circle-cells-%dx%d.png", dir, static_cast<int>(size.width), static_cast<int>(size.height));
        EXPECT_TRUE(ui::Renderer::writePng(*window, file, 2.0)) << file;
    }
    openWindow({320, 568});
    stack(states(), false);
    EXPECT_TRUE(
        ui::Renderer::writePng(*window, foundation::format("%@/circle-cell-states-320x568.png", dir), 2.0));
}

} // namespace
} // namespace circle_test
