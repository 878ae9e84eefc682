/*
 * Tests for showing a stored guide page over the screen that starts the app. HostController
 * creates the overlay when its view loads, selects from the stored rows and starts the page with
 * an end callback. That callback counts ends in a static and pushes the main screen only if the
 * log-in has already completed. loginCompleted in turn pushes at once if the page has already
 * ended. start() builds a new window, host and driver on each call, so each call reads the rows
 * present at that moment. The tests cover the countdown titles, the skip button, which stored row
 * shows, the period bounds, the order of log-in and page end, and a page file pointing outside its
 * folder.
 */
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "shell/HtmlGuaidOverlay.h"
#include "tests/support/guide_fixture.h"

#include <optional>

using namespace school;

namespace {

using namespace guide_test;

// Stands where the log-in screen will be: shows the guide page when its view loads, and
// pushes the next screen by whichever comes last, its log-in or the page's end.
class HostController : public ui::ViewController {
public:
    void viewDidLoad() override {
        guide = HtmlGuaidOverlay::create();
        guide->selectHtmlInfo();
        // The callback holds only a weak pointer, so it neither keeps the host alive nor pushes
        // from a host that has been destroyed.
        std::weak_ptr<HostController> weak = sharedAs<HostController>();
        guide->htmlGuaidPath(view(), [weak] {
            ++ends;
            if (auto self = weak.lock(); self && self->isPush) self->pushMain();
        });
    }
    // As the log-in screen does: the page lies under no bar.
    void viewWillAppear(bool) override { navigationController()->setNavigationBarHidden(true); }
    void loginCompleted() {
        // Set before the check, so a page that ends later still pushes. With the callback, this
        // gives one push whichever of the two comes last.
        isPush = true;
        if (guide->isHtmlEnd()) pushMain();
    }
    void pushMain() {
        ++pushes;
        auto main = std::make_shared<ui::ViewController>();
        main->setTitle("main");
        navigationController()->pushViewController(main, true);
    }

    std::shared_ptr<HtmlGuaidOverlay> guide;
    bool isPush = false;
    int pushes = 0;
    // Static, so the end callback can count even without a live host. The fixture resets it for
    // each test.
    static inline int ends = 0;
};

class GuideOverlayTest : public GuideTest {
protected:
    GuideOverlayTest() { HostController::ends = 0; }

    // Starts the screen over the stored rows and lets a loaded page finish.
    void start() {
        window = std::make_shared<ui::Window>();
        host = std::make_shared<HostController>();
        nav = std::make_shared<ui::NavigationController>(host);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.emplace(window);
        driver->settle();
    }
    std::string skipTitle() const {
        auto button = host->guide->btnOfHtmlSkip();
        // "(no button)" covers both a button that is missing and one that is not visible.
        return button && driver->isVisible(*button) ? button->currentTitle() : "(no button)";
    }
    bool pageShowing() const {
        auto web = host->guide->webViewOfHtml();
        return web && driver->isVisible(*web);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<HostController> host;
    std::shared_ptr<ui::NavigationController> nav;
    std::optional<ui::test::Driver> driver;
};

} // namespace

TEST_F(GuideOverlayTest, PageInItsPeriodShowsAndCountsDown) {
    struct Case {
        const char* name;
        Value showTime;
        std::vector<std::string> titles; // after the load, then after each tick while it shows
    } cases[] = {
        {"five seconds", "5", {"跳过 5", "跳过 4", "跳过 3", "跳过 2", "跳过 1"}},
        {"zero", "0", {"跳过 0"}},
        {"empty counts as zero", "", {"跳过 0"}},
    };
    for (const auto& c : cases) {
        storeRow(2, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", c.showTime, page("开学"));
        start();
        ASSERT_TRUE(pageShowing()) << c.name;
        EXPECT_FALSE(host->guide->isHtmlEnd()) << c.name;
        EXPECT_NE(driver->dump().find("\"开学 正文\""), std::string::npos) << c.name;
        EXPECT_FALSE(host->guide->imgViewHtmlBg()) << c.name << ": the cover goes once the page has loaded";
        std::vector<std::string> titles;
        // The cap of 10 stops the loop if a page never ends.
        while (pageShowing() && titles.size() < 10) {
            titles.push_back(skipTitle());
            driver->advance(1.0);
        }
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_TRUE(host->guide->isHtmlEnd()) << c.name;
        EXPECT_FALSE(host->guide->btnOfHtmlSkip()) << c.name;
        EXPECT_FALSE(host->guide->htmlTimer()) << c.name;
        EXPECT_EQ(HostController::ends, 1) << c.name;
        HostController::ends = 0;
    }
}

TEST_F(GuideOverlayTest, WithoutCountdownThePageStaysUntilSkipped) {
    storeRow(2, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", "-1", page("开学"));
    start();
    auto button = host->guide->btnOfHtmlSkip();
    ASSERT_TRUE(button);
    // 320 - 65 puts the button's left edge at 255, 30 down, 45 wide and 23 high.
    EXPECT_EQ(button->frame(), ui::Rect(320 - 65, 30, 45, 23));
    EXPECT_EQ(skipTitle(), "跳过");
    // Ten minutes pass with no end: a showTime of -1 has no countdown.
    driver->advance(600);
    EXPECT_TRUE(pageShowing());
    EXPECT_EQ(HostController::ends, 0);

    EXPECT_TRUE(driver->tap("Button'跳过'"));
    EXPECT_FALSE(pageShowing());
    EXPECT_TRUE(host->guide->isHtmlEnd());
    EXPECT_EQ(HostController::ends, 1);
}

TEST_F(GuideOverlayTest, OnlyAPageInsideItsPeriodWithItsFilesShows) {
    struct Case {
        const char* name;
        std::string start, end;
        bool withFiles;
        bool shown;
    } cases[] = {
        {"inside", "2016-04-01 00:00:00", "2016-06-01 00:00:00", true, true},
        {"ends now", "2016-04-01 00:00:00", "2016-05-01 12:00:00", true, true},
        {"starts now", "2016-05-01 12:00:00", "2016-06-01 00:00:00", true, true},
        {"ended a second ago", "2016-04-01 00:00:00", "2016-05-01 11:59:59", true, false},
        {"not begun", "2016-05-01 12:00:01", "2016-06-01 00:00:00", true, false},
        {"unreadable period", "soon", "later", true, false},
        {"files missing", "2016-04-01 00:00:00", "2016-06-01 00:00:00", false, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db()->run("DELETE FROM htmlInfo"));
        (void)foundation::FileManager::remove(documents() + "/2_1");
        storeRow(2, 1, c.start, c.end, "3", c.withFiles ? page("开学") : "");
        start();
        EXPECT_EQ(pageShowing(), c.shown) << c.name;
        EXPECT_EQ(host->guide->isHtmlEnd(), !c.shown) << c.name;
    }
    EXPECT_TRUE(logged("loopTime -- 1"));
    EXPECT_EQ(HostController::ends, 0) << "no page, no end to tell";
}

TEST_F(GuideOverlayTest, OfSeveralPagesInTheirPeriodTheLastOneShows) {
    storeRow(2, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", "-1", page("二"));
    storeRow(3, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", "-1", page("三"));
    // Row 4 has no page files, so row 3, the last row with files, is the one that shows.
    storeRow(4, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", "-1");
    start();
    ASSERT_TRUE(pageShowing());
    EXPECT_EQ(host->guide->webViewOfHtml()->title(), "三");
    // Only one web view is built, and skipping removes it.
    EXPECT_EQ(driver->findAll("WebView").size(), 1u);
    EXPECT_TRUE(driver->tap("Button'跳过'"));
    EXPECT_TRUE(driver->findAll("WebView").empty());
}

TEST_F(GuideOverlayTest, MainScreenComesWithWhicheverIsLastOfLogInAndPageEnd) {
    storeRow(2, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", "3", page("开学"));

    // The log-in completes while the page shows: the page's end pushes.
    start();
    host->loginCompleted();
    EXPECT_EQ(host->pushes, 0);
    // The page's 3-second countdown ends here and pushes. The extra second lets the push finish
    // before the top screen is read.
    driver->advance(3.0);
    EXPECT_EQ(host->pushes, 1);
    driver->advance(1.0);
    EXPECT_EQ(nav->topViewController()->title(), "main");

    // The page is skipped first: the log-in pushes when it completes, once.
    start();
    // Skipped before the log-in completes, so the push comes from loginCompleted. The 5 seconds
    // after it show that no second push follows.
    EXPECT_TRUE(driver->tap("Button'跳过 3'"));
    EXPECT_EQ(host->pushes, 0);
    host->loginCompleted();
    driver->advance(5.0);
    EXPECT_EQ(host->pushes, 1);
}

TEST_F(GuideOverlayTest, PageThatReadsOutsideItsFolderIsNotShown) {
    writeFile("secret.html", page("别处"));
    storeRow(2, 1, "2016-04-01 00:00:00", "2016-06-01 00:00:00", "-1");
    ASSERT_TRUE(foundation::FileManager::createDirectories(documents() + "/2_1"));
    // index.html is a symbolic link to a file outside the page's folder.
    std::filesystem::create_symlink(documents() + "/secret.html", documents() + "/2_1/index.html");
    start();
    EXPECT_FALSE(pageShowing());
    EXPECT_TRUE(host->guide->isHtmlEnd()) << "a page that cannot load never holds the log-in back";
    EXPECT_EQ(HostController::ends, 1);
    // Nothing of the page, nor of the file it points to, is visible.
    EXPECT_EQ(driver->visibleTexts(), std::vector<std::string>{}) << driver->dump();
}
