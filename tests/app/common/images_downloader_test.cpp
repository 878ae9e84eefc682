#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "tests/support/app_test.h"
#include "tests/support/io_wait.h"
#include "tests/support/test_http_server.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace school;

namespace {

using graphics::Image;

// A file server whose pictures are PNGs of a size named in the path ("/pic/4x3/..."),
// "/missing" answering 404 and "/slow/..." held until the test opens the gate.
class PictureServer {
public:
    PictureServer() {
        auto serve = [](const httplib::Request& req, httplib::Response& res) {
            const int w = std::stoi(req.matches[1]);
            const int h = std::stoi(req.matches[2]);
            auto png = Image::create(w, h, 1.0, graphics::Color::red())->pngData();
            res.set_content(std::string(png->begin(), png->end()), "image/png");
        };
        server.server().Get(R"(/pic/(\d+)x(\d+)/.*)",
                            [this, serve](const httplib::Request& req, httplib::Response& res) {
                                record(req);
                                serve(req, res);
                            });
        // Counted on arrival, so that a request the client gave up is counted too.
        server.server().Get(R"(/slow/(\d+)x(\d+)/.*)",
                            [this, serve](const httplib::Request& req, httplib::Response& res) {
                                record(req);
                                gate.wait();
                                serve(req, res);
                            });
        server.server().Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 404;
        });
        server.start();
    }
    ~PictureServer() {
        gate.open();
        server.stop();
    }

    std::string url(const std::string& path) const { return server.url(path); }
    std::string base() const { return server.url("/"); }
    std::vector<std::string> paths() {
        std::lock_guard lock(mutex);
        return m_paths;
    }
    int count(const std::string& path) {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count(m_paths.begin(), m_paths.end(), path));
    }
    std::string authorizationOf(const std::string& path) {
        std::lock_guard lock(mutex);
        return m_authorization[path];
    }

    net::test::Gate gate;

private:
    void record(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        m_paths.push_back(req.path);
        m_authorization[req.path] = req.get_header_value("Authorization");
    }

    net::test::TestHttpServer server;
    std::mutex mutex;
    std::vector<std::string> m_paths;
    std::map<std::string, std::string> m_authorization;
};

struct Completions {
    std::vector<ImageLoadResult> results;
    ImageDownloader::Completion record() {
        return [this](const ImageLoadResult& r) { results.push_back(r); };
    }
};

// The downloader's own tests: real transfers from a picture server on loopback.
class ImageDownloads : public school::test::AppTest {
protected:
    ImageDownloads() : AppTest(Network::Real) {}
    void SetUp() override {
        foundation::Config config;
        config.fileServer = files.base();
        AppConfig::set(config);
        Util::getCurrentUserInfo()->setSsid("8f3a1c");
        downloader = makeDownloader();
    }

    std::unique_ptr<ImageDownloader> makeDownloader(std::size_t maxConcurrent = 6) {
        return std::make_unique<ImageDownloader>(
            loop, std::make_shared<ImageCache>(ImageCache::defaultDirectory()), maxConcurrent);
    }
    bool waitFor(const std::function<bool()>& pred) { return loop.runUntil(pred, test_support::kIoWait); }
    static bool sized(const std::shared_ptr<Image>& image, double w, double h) {
        return image && image->size().width == w && image->size().height == h;
    }

    PictureServer files;
    std::unique_ptr<ImageDownloader> downloader;
    std::shared_ptr<Image> placeholder = Image::create(1, 1, 1.0, graphics::Color::gray());
};

TEST_F(ImageDownloads, PlaceholderFirstThenPictureServedAfterwardsFromMemoryAndAfterARestartFromDisk) {
    const std::string url = files.url("/pic/4x3/k1");
    auto view = ui::ImageView::create();
    Completions done;
    downloader->setImage(view, url, placeholder, {}, done.record());
    EXPECT_EQ(view->image(), placeholder);

    ASSERT_TRUE(waitFor([&] { return !done.results.empty(); }));
    EXPECT_TRUE(sized(view->image(), 4, 3));
    EXPECT_EQ(done.results[0].cacheType, ImageCacheType::None);
    EXPECT_FALSE(done.results[0].error);
    EXPECT_EQ(files.authorizationOf("/pic/4x3/k1"), "Basic c3NpZDo4ZjNhMWM=");

    auto second = ui::ImageView::create();
    Completions fromMemory;
    downloader->setImage(second, url, placeholder, {}, fromMemory.record());
    ASSERT_EQ(fromMemory.results.size(), 1u); // at once, no placeholder in between
    EXPECT_EQ(fromMemory.results[0].cacheType, ImageCacheType::Memory);
    EXPECT_EQ(second->image(), view->image());

    // On disk under a hashed name, readable by the user only.
    auto names = foundation::FileManager::contentsOfDirectory(ImageCache::defaultDirectory());
    ASSERT_TRUE(names.ok());
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ(names->front().size(), 64u);
    EXPECT_EQ(names->front().find("k1"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((ImageCache::defaultDirectory() + "/" + names->front()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A new process: new downloader, new cache over the same folder.
    downloader = makeDownloader();
    auto third = ui::ImageView::create();
    Completions fromDisk;
    downloader->setImage(third, url, placeholder, {}, fromDisk.record());
    ASSERT_EQ(fromDisk.results.size(), 1u);
    EXPECT_EQ(fromDisk.results[0].cacheType, ImageCacheType::Disk);
    EXPECT_TRUE(sized(third->image(), 4, 3));

    EXPECT_EQ(files.count("/pic/4x3/k1"), 1);
    EXPECT_EQ(downloader->downloadsStarted(), 0u);
}

// A small file of a huge picture from a peer takes no more memory than a screen's worth of
// pixels, whether it comes from the network or from the disk cache.
TEST_F(ImageDownloads, APictureLargerThanAnyScreenIsDecodedScaledDown) {
    const std::string url = files.url("/pic/4100x1100/bomb");
    auto view = ui::ImageView::create();
    Completions done;
    downloader->setImage(view, url, placeholder, {}, done.record());
    ASSERT_TRUE(waitFor([&] { return !done.results.empty(); }));
    ASSERT_FALSE(done.results[0].error);
    EXPECT_TRUE(sized(view->image(), 2050, 550)) << "halved: within " << ImageCache::kMaxPicturePixels;

    downloader = makeDownloader();
    auto again = ui::ImageView::create();
    Completions fromDisk;
    downloader->setImage(again, url, placeholder, {}, fromDisk.record());
    ASSERT_EQ(fromDisk.results.size(), 1u);
    EXPECT_EQ(fromDisk.results[0].cacheType, ImageCacheType::Disk);
    EXPECT_TRUE(sized(again->image(), 2050, 550));
}

TEST_F(ImageDownloads, PictureFileNamesOnTheFileServerGoWithoutCredentials) {
    auto keyed = ui::ImageView::create();
    auto named = ui::ImageView::create();
    downloader->setImage(keyed, files.url("/pic/2x2/0c9e7f"), placeholder);
    downloader->setImage(named, files.url("/pic/2x2/head.png"), placeholder);
    ASSERT_TRUE(waitFor([&] { return downloader->pendingDownloads() == 0; }));
    EXPECT_EQ(files.authorizationOf("/pic/2x2/0c9e7f"), "Basic c3NpZDo4ZjNhMWM=");
    EXPECT_EQ(files.authorizationOf("/pic/2x2/head.png"), "");
    EXPECT_TRUE(sized(named->image(), 2, 2));
}

TEST_F(ImageDownloads, AViewAskedForAnotherAddressNeverShowsTheEarlierPicture) {
    const std::string slow = files.url("/slow/6x6/a");
    auto reused = ui::ImageView::create();
    auto other = ui::ImageView::create();
    Completions reusedDone;
    Completions otherDone;
    downloader->setImage(reused, slow, placeholder, {}, reusedDone.record());
    downloader->setImage(other, slow, placeholder, {}, otherDone.record()); // the same download
    ASSERT_TRUE(waitFor([&] { return files.gate.entered(); }));

    downloader->setImage(reused, files.url("/pic/2x2/b"), placeholder, {}, reusedDone.record());
    ASSERT_TRUE(waitFor([&] { return reusedDone.results.size() == 1; }));
    EXPECT_TRUE(sized(reused->image(), 2, 2));

    files.gate.open();
    ASSERT_TRUE(waitFor([&] { return otherDone.results.size() == 1; }));
    EXPECT_TRUE(sized(other->image(), 6, 6));
    EXPECT_TRUE(sized(reused->image(), 2, 2));
    ASSERT_EQ(reusedDone.results.size(), 1u);
    EXPECT_EQ(reusedDone.results[0].url, files.url("/pic/2x2/b"));
    EXPECT_EQ(files.count("/slow/6x6/a"), 1);
}

TEST_F(ImageDownloads, AViewAskedAgainForTheAddressItWaitsForKeepsItsDownload) {
    const std::string slow = files.url("/slow/2x2/again");
    auto view = ui::ImageView::create();
    Completions done;
    downloader->setImage(view, slow, placeholder, {}, done.record());
    ASSERT_TRUE(waitFor([&] { return files.gate.entered(); }));
    downloader->setImage(view, slow, placeholder, {}, done.record()); // a table reloaded
    files.gate.open();
    ASSERT_TRUE(waitFor([&] { return downloader->pendingDownloads() == 0; }));
    ASSERT_EQ(done.results.size(), 1u);
    EXPECT_TRUE(sized(view->image(), 2, 2));
    EXPECT_EQ(files.count("/slow/2x2/again"), 1);
}

TEST_F(ImageDownloads, NothingReachesATargetThatIsGoneButThePictureIsKept) {
    const std::string url = files.url("/pic/3x3/gone");
    auto view = ui::ImageView::create();
    bool called = false;
    downloader->setImage(view, url, placeholder, {}, [&](const ImageLoadResult&) { called = true; });
    view.reset();
    ASSERT_TRUE(waitFor([&] { return downloader->pendingDownloads() == 0; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(sized(downloader->cache()->imageFromMemory(url), 3, 3));
}

TEST_F(ImageDownloads, RefusedAddressIsNotAskedAgainUnlessRetryIsAsked) {
    const std::string url = files.url("/missing");
    auto view = ui::ImageView::create();
    Completions done;
    downloader->setImage(view, url, placeholder, {}, done.record());
    ASSERT_TRUE(waitFor([&] { return done.results.size() == 1; }));
    EXPECT_TRUE(done.results[0].error);
    EXPECT_EQ(view->image(), placeholder);

    downloader->setImage(view, url, placeholder, {}, done.record());
    ASSERT_EQ(done.results.size(), 2u); // answered at once
    EXPECT_TRUE(done.results[1].error);
    EXPECT_EQ(files.count("/missing"), 1);

    downloader->setImage(view, url, placeholder, {.retryFailed = true}, done.record());
    ASSERT_TRUE(waitFor([&] { return done.results.size() == 3; }));
    EXPECT_EQ(files.count("/missing"), 2);
}

TEST_F(ImageDownloads, AddressesThatAreNotWebAddressesShowThePlaceholderAndFetchNothing) {
    for (const char* url : {"", "file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        auto view = ui::ImageView::create();
        Completions done;
        downloader->setImage(view, url, placeholder, {}, done.record());
        EXPECT_EQ(view->image(), placeholder) << url;
        ASSERT_EQ(done.results.size(), 1u) << url;
        EXPECT_TRUE(done.results[0].error) << url;
    }
    EXPECT_EQ(downloader->downloadsStarted(), 0u);
}

TEST_F(ImageDownloads, ButtonsGetImagesAndBackgroundsPerState) {
    auto button = ui::Button::create();
    downloader->setImage(button, ui::ControlState::Highlighted, files.url("/pic/2x2/i"), placeholder);
    downloader->setBackgroundImage(button, ui::ControlState::Normal, files.url("/pic/5x4/bg"), placeholder);
    EXPECT_EQ(button->image(ui::ControlState::Highlighted), placeholder);
    EXPECT_EQ(button->backgroundImage(ui::ControlState::Normal), placeholder);
    ASSERT_TRUE(waitFor([&] { return downloader->pendingDownloads() == 0; }));
    EXPECT_TRUE(sized(button->image(ui::ControlState::Highlighted), 2, 2));
    EXPECT_TRUE(sized(button->backgroundImage(ui::ControlState::Normal), 5, 4));
}

TEST_F(ImageDownloads, HighPriorityDownloadsOvertakeThoseWaitingForASlot) {
    downloader = makeDownloader(1);
    std::vector<std::shared_ptr<ui::ImageView>> views;
    auto ask = [&](const std::string& path, ImageOptions options) {
        views.push_back(ui::ImageView::create());
        downloader->setImage(views.back(), files.url(path), placeholder, options);
    };
    ask("/slow/1x1/first", {});
    ASSERT_TRUE(waitFor([&] { return files.gate.entered(); }));
    ask("/pic/1x1/n1", {});
    ask("/pic/1x1/n2", {});
    ask("/pic/1x1/urgent", {.highPriority = true});
    files.gate.open();
    ASSERT_TRUE(waitFor([&] { return downloader->pendingDownloads() == 0; }));
    EXPECT_EQ(files.paths(),
              (std::vector<std::string>{"/slow/1x1/first", "/pic/1x1/urgent", "/pic/1x1/n1", "/pic/1x1/n2"}));
}

TEST_F(ImageDownloads, SharedDownloaderIsMadeAgainForANewDataRoot) {
    ImageDownloader& first = ImageDownloader::shared();
    EXPECT_EQ(&ImageDownloader::shared(), &first);
    EXPECT_EQ(first.cache()->directory(), ImageCache::defaultDirectory());

    foundation::TemporaryDirectory otherRoot;
    foundation::Paths::setDataRoot(otherRoot.path());
    EXPECT_EQ(ImageDownloader::shared().cache()->directory(), otherRoot.path() + "/Library/Caches/images");
}

} // namespace
