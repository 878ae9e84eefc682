// The circle tab as the renderer draws it: the feed, the feed with the offline banner, and the
// compose page. With SC_SCREENS_DIR set the screens are written there (scripts/screens), in
// the installed CJK font.

#include "circle_tab_fixture.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextView.h"

#include <cstdlib>

namespace circle_tab_test {
namespace {

class CircleTabScreens : public CircleTabFixture {
protected:
    // Both posts go into the feed cache before the tab is built, so the rows come from the cache.
    // The second post carries an emoji marker in its text.
    void showFeed() {
        CircleCache::current().storeFeedPost(
            feedItem(41, "2026-12-14 09:00:00", 10102, "周五下午的家长会改到三点，请各位家长准时到场。"));
        CircleCache::current().storeFeedPost(
            feedItem(42, "2026-12-15 08:00:00", 10001, "今天的运动会，孩子们都很棒！[em:1:]"));
        showCircle();
    }
    void write(const char* name) {
        // Without SC_SCREENS_DIR nothing is written, so ordinary runs only check the screens. With
        // it, each PNG is rendered at scale 2.0.
        const char* dir = std::getenv("SC_SCREENS_DIR");
        if (!dir) return;
        EXPECT_TRUE(ui::Renderer::writePng(*window, foundation::format("%@/%@", dir, name), 2.0)) << name;
    }
    void SetUp() override {
        CircleTabFixture::SetUp();
        // The FreeType metrics replace the current ones only when screens are written, so ordinary
        // runs keep the default metrics.
        if (std::getenv("SC_SCREENS_DIR")) {
            auto font = graphics::FontMetrics::freetype();
            ASSERT_TRUE(font);
            graphics::FontMetrics::setCurrent(font);
        }
    }
};

TEST_F(CircleTabScreens, TheFeedTheOfflineBannerAndTheComposePage) {
    showFeed();
    EXPECT_EQ(driver->findAll("YMTableViewCell").size(), 2u);
    ASSERT_TRUE(ui::Renderer::snapshot(*window, 1.0));
    write("circle-feed-320x568.png");

    env().reachability()->setStatusForTesting(net::Reachability::NotReachable);
    // 2.6 seconds offline is enough for the banner to appear. Returning to WiFi and advancing 2.1
    // seconds clears it before the compose page is opened.
    driver->advance(2.6);
    EXPECT_TRUE(driver->exists("Button'世界上最遥远的距离就是没网，请检查设置'"));
    write("circle-offline-320x568.png");
    env().reachability()->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    driver->advance(2.1);

    // nextPage pushes the compose page; after half a second it is expected on top.
    page->nextPage();
    driver->advance(0.5);
    auto compose = std::dynamic_pointer_cast<DeliverViewController>(top());
    ASSERT_TRUE(compose);
    compose->messageView->setText("秋游的照片");
    // The text is set and the editing callback is called by hand, then teacherBtn, before settling
    // and capturing the compose screen.
    compose->textViewDidBeginEditing(*compose->messageView);
    compose->teacherBtn();
    settle();
    EXPECT_TRUE(driver->exists("'发送消息'"));
    write("circle-compose-320x568.png");
}

} // namespace
} // namespace circle_tab_test
