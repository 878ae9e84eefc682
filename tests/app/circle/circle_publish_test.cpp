// Own posts on their way: uploads, the publish request and its answer, giving up and resending.

#include "circle_tab_fixture.h"
#include "common/images/PictureCompression.h"
#include "common/requests/PublishBlogRequest.h"
#include "common/session/Notifications.h"
#include "platform/foundation/NotificationCenter.h"

namespace circle_tab_test {
namespace {

// Each test starts with feed post 41 in the cache.
class CirclePublishTest : public CircleTabFixture {
protected:
    void SetUp() override {
        CircleTabFixture::SetUp();
        cachePost(41, "2026-12-14 09:00:00");
    }
    // A successful publish answer with the server's id. The default sendTime is the one the first
    // test expects to find cached.
    static Value published(std::int64_t postId, const std::string& sendTime = "2026-12-15 12:00:05") {
        return Value::object(
            {{"err", 0}, {"data", Value::object({{"postId", postId}, {"sendTime", sendTime}})}});
    }
    // The data of the n-th publish request, or Value() if fewer were sent.
    Value publishData(std::size_t n = 0) const {
        const auto bodies = http->bodies(kPublishPath);
        return n < bodies.size() ? bodies[n]["data"] : Value();
    }
    // The file keys sent with the n-th publish, in the order sent.
    std::vector<std::string> publishedFiles(std::size_t n = 0) const {
        std::vector<std::string> out;
        const Value data = publishData(n);
        for (const Value& key : data["files"].items())
            out.push_back(key.stringValue());
        return out;
    }
    // The pictures of the uploads, decoded, in the order they were sent.
    std::vector<std::shared_ptr<graphics::Image>> uploadedPictures() const {
        std::vector<std::shared_ptr<graphics::Image>> out;
        // Only upload requests with a file are decoded. A picture that does not decode is kept as
        // nullptr, so the count still matches.
        for (const auto& r : http->requests())
            if (r.path() == kUploadPath && r.form && r.form->file)
                out.push_back(graphics::Image::decode(r.form->file->bytes).valueOr(nullptr));
        return out;
    }
};

TEST_F(CirclePublishTest, APostWithoutPicturesIsPublishedAtOnceAndTakesTheServersId) {
    // 2026-12-15 12:34:56.789 in Shanghai: the time stamp "20263415123456789" (the minute where
    // the month would be).
    foundation::setCurrentDateForTesting(foundation::Date{} + std::chrono::milliseconds(1797309296789));
    showCircle();
    answers[kPublishPath] = published(501);
    // Set so that the publish can be seen clearing it to 0.
    user->unread().unReadBlogCount = 2;
    WFMessageBody body = ownPost("-0000001", 0);
    body.postRange = "";
    // The own post sits above 41 under its temporary id, in state "0" while it is sent.
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"-0000001", "41"}));
    EXPECT_EQ(stateOf("-0000001"), "0");
    settle();

    EXPECT_EQ(uploads, 0);
    const Value data = publishData();
    EXPECT_EQ(data["files"], Value::array({}));
    EXPECT_EQ(data["range"], Value::array({Value(1), Value(2), Value(4)}));
    EXPECT_EQ(data["content"], Value("运动会照片"));
    // md5 of "(\n)" and the time stamp.
    EXPECT_EQ(data["hash"], Value("8ac09699b92ffc2619a51ad1778135a2"));
    // The row takes the server's id and state "1", and the temporary row leaves the cache.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"501", "41"}));
    EXPECT_EQ(stateOf("501"), "1");
    EXPECT_FALSE(page->isSending());
    EXPECT_EQ(cached("501", "isSuccess"), "1");
    EXPECT_EQ(cached("501", "sendTime"), "2026-12-15 12:00:05");
    EXPECT_EQ(cached("-0000001", "postId"), "(no row)");
    EXPECT_EQ(user->unread().unReadBlogCount, 0u);
    // A publish asks for the newest posts and leaves reload on.
    EXPECT_EQ(http->count(kLookBlogPath), 1u) << "the newest posts are asked for";
    EXPECT_TRUE(LoadMessageModel::sharedModel()->canReaload());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"发布成功"}));

    // A pull that finds nothing newer, and a minute on: the post stays sent and nothing is
    // given up under its temporary id.
    ASSERT_TRUE(driver->pullDown(page->tableView()));
    driver->advance(61);
    settle();
    EXPECT_EQ(stateOf("501"), "1");
    EXPECT_FALSE(logged(YMTableViewCell::kSendFailedLog));
}

TEST_F(CirclePublishTest, AnEmptyAudienceIsPublishedAsZero) {
    // An empty audience is sent as {0}, and any other list keeps its order.
    EXPECT_EQ(PublishBlogRequest::rangeOf(""), std::vector<int>{0});
    EXPECT_EQ(PublishBlogRequest::rangeOf("1,4,2"), (std::vector<int>{1, 4, 2}));
}

TEST_F(CirclePublishTest, FilesGoInThePicturesOrderWhateverTheOrderOfTheUploadAnswers) {
    showCircle();
    answers[kPublishPath] = published(502);
    // Uploads are held so that their answers can be released in any order.
    http->hold(kUploadPath);
    ownPost("-0000002", 3);
    settle();
    ASSERT_EQ(uploads, 3);
    EXPECT_EQ(http->count(kPublishPath), 0u);
    // The answers come for the second, the third, then the first picture.
    ASSERT_TRUE(http->releaseOne(1));
    ASSERT_TRUE(http->releaseOne(1));
    settle();
    EXPECT_EQ(http->count(kPublishPath), 0u) << "not before every picture has its key";
    ASSERT_TRUE(http->releaseOne(0));
    settle();
    EXPECT_EQ(publishedFiles(), (std::vector<std::string>{"file-1", "file-2", "file-3"}));
    EXPECT_EQ(cachedFiles("502"), (std::vector<std::string>{"file-1", "file-2", "file-3"}));
    // The temporary pictures leave the image cache.
    auto cache = ImageDownloader::shared().cache();
    // The temporary picture key "-0000002-key-0" under the file server is gone from memory and
    // from disk.
    EXPECT_FALSE(cache->imageFromMemory(AppConfig::fileServer() + "-0000002-key-0"));
    EXPECT_FALSE(cache->imageFromDisk(AppConfig::fileServer() + "-0000002-key-0"));
    const auto row = page->tableDataSource()[0];
    // The shown row now points at the server's keys.
    EXPECT_EQ(*row->messageBody().posterPostImgUrl, (std::vector<std::string>{"file-1", "file-2", "file-3"}));
}

TEST_F(CirclePublishTest, PicturesWiderThan1024GoHalfAsWideAndUploadsAreJpeg) {
    showCircle();
    answers[kPublishPath] = published(503);
    ownPost("-0000003", 2, {{2048, 1536}, {1024, 700}});
    settle();
    const auto pictures = uploadedPictures();
    ASSERT_EQ(pictures.size(), 2u);
    ASSERT_TRUE(pictures[0] && pictures[1]);
    EXPECT_EQ(pictures[0]->size(), (ui::Size{512, 384}));
    EXPECT_EQ(pictures[1]->size(), (ui::Size{1024, 700})) << "1024 wide is not scaled";
    ASSERT_TRUE(upload());
    const auto& form = *upload()->form;
    // The form names the file "upload.png", while its bytes are decoded as the pictures checked
    // above.
    EXPECT_EQ(form.file->fileName, "upload.png");
    EXPECT_EQ(form.fields, (std::vector<std::pair<std::string, std::string>>{
                               {"location", "circle"}, {"ssid", "ssid-of-the-circle-tab"}}));
}

TEST_F(CirclePublishTest, TheQualityDropsFromPointNineWhileThePictureIsTooLarge) {
    double quality = 0;
    // A small image fits at once, so the first quality, 0.9, is kept.
    PictureCompression::jpegForCircle(*graphics::Image::create(200, 100), &quality);
    EXPECT_DOUBLE_EQ(quality, 0.9);
    // Noise stays large at every quality: the last try is about 0.1.
    auto noise = graphics::Image::create(1000, 2500);
    // A fixed seed makes the noise the same on every run. Each step puts the high 24 bits of the
    // state into the colour channels, under an opaque alpha.
    std::uint32_t seed = 7;
    std::uint32_t* pixels = noise->mutableData();
    for (int i = 0; i < 1000 * 2500; ++i) {
        seed = seed * 1664525u + 1013904223u;
        pixels[i] = 0xFF000000u | (seed >> 8);
    }
    const auto jpeg = PictureCompression::jpegForCircle(*noise, &quality);
    // The loop stops near 0.1 and returns the JPEG even though it is still over kCircleMaxBytes.
    EXPECT_NEAR(quality, 0.1, 1e-9);
    EXPECT_GT(jpeg.size(), PictureCompression::kCircleMaxBytes);
}

TEST_F(CirclePublishTest, AnUploadWithoutKeyNeverPublishesAndTheCellGivesUpAfterSixtySeconds) {
    showCircle();
    // An upload answer with no key, so the picture never gets one and the publish is never sent.
    uploadAnswer = Value::object({{"state", 0}});
    ownPost("-0000004", 1);
    settle();
    EXPECT_EQ(http->count(kPublishPath), 0u);
    EXPECT_TRUE(page->isSending());
    // At 59 seconds the row is still sending. At 60.5 it has given up with state "2", in the cache
    // too.
    driver->advance(59);
    EXPECT_EQ(stateOf("-0000004"), "0");
    driver->advance(1.5);
    settle();
    EXPECT_EQ(stateOf("-0000004"), "2");
    EXPECT_EQ(cached("-0000004", "isSuccess"), "2");
    EXPECT_FALSE(page->isSending());

    // Resent from its row: it moves to the top and every picture goes again.
    cachePost(42, "2026-12-15 13:00:00");
    foundation::NotificationCenter::defaultCenter().post(Notifications::kUpdateDatasource);
    settle();
    // The cache gives the temporary id back as a number, without its leading zeros.
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"42", "-4", "41"}));
    // Uploads answer with keys again, and the publish succeeds.
    uploadAnswer = Value();
    answers[kPublishPath] = published(504);
    ASSERT_TRUE(cellAt(1)->repeatBtn && !cellAt(1)->repeatBtn->isHidden()) << "the row offers the resend";
    page->repeatActionWith(ui::IndexPath{0, 1});
    settle();
    // Two uploads in all: the one that failed before, and the one sent again.
    EXPECT_EQ(uploads, 2);
    // Published, then placed by the server's time at the refresh that follows.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"42", "504", "41"}));
    EXPECT_EQ(page->lastPostId(), "-4");
}

TEST_F(CirclePublishTest, ThePublishAnswerFindsItsPostAfterARebuildAndAfterAGiveUp) {
    showCircle();
    answers[kPublishPath] = published(505);
    // The publish answer is held while the page is rebuilt and the post is given up.
    http->hold(kPublishPath);
    ownPost("-0000005", 0);
    settle();
    // Rebuilt from the cache while the answer is on its way, and given up.
    foundation::NotificationCenter::defaultCenter().post(Notifications::kUpdateDatasource);
    settle();
    page->sendFailureBlogWithPostId("-0000005");
    http->release();
    settle();
    // The late answer still finds its post: one row under the server's id, and no temporary one
    // beside it.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"505", "41"})) << "no stale row beside it";
    EXPECT_EQ(stateOf("505"), "1");
    EXPECT_EQ(cached("505", "isSuccess"), "1");
    EXPECT_EQ(cached("-0000005", "postId"), "(no row)");
}

TEST_F(CirclePublishTest, AFailedPostFromTheLastRunIsResentWithItsCachedPictures) {
    // A failed post with two picture keys, left from a previous run.
    cacheUnsent("-0000006", "2026-12-15 08:00:00", {"kept-a", "kept-b"});
    // After the restart the user, session, tables and reachability are set up again.
    restart();
    user = currentUser();
    user->identity().uid = "10101";
    user->setSsid("ssid-of-the-circle-tab");
    user->connection().networkStatus = 2;
    UserDatabase files(user);
    ASSERT_TRUE(files.dataBase());
    files.createDBTable();
    env().reachability()->setStatusForTesting(net::Reachability::ReachableViaWiFi);
    // The memory cache is emptied, so the resend must read the pictures from disk.
    ImageDownloader::shared().cache()->clearMemory();
    showCircle();
    // The failed row comes back with its id as a number and state "2".
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"-6", "41"}));
    EXPECT_EQ(stateOf("-6"), "2");
    answers[kPublishPath] = published(506);
    page->repeatActionWith(ui::IndexPath{0, 0});
    settle();
    EXPECT_EQ(uploads, 2) << "read from disk";
    EXPECT_EQ(publishedFiles(), (std::vector<std::string>{"file-1", "file-2"}));
    EXPECT_EQ(stateOf("506"), "1");
}

TEST_F(CirclePublishTest, APictureNoLongerCachedFailsTheAttemptAtOnce) {
    cacheUnsent("-0000007", "2026-12-15 08:00:00", {"gone-a"});
    showCircle();
    auto cache = ImageDownloader::shared().cache();
    // Its only picture is removed, so the resend stops before any upload or publish and the row
    // stays failed.
    cache->remove(AppConfig::fileServer() + "gone-a");
    page->repeatActionWith(ui::IndexPath{0, 0});
    settle();
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(http->count(kPublishPath), 0u);
    EXPECT_EQ(stateOf("-7"), "2");
    EXPECT_FALSE(page->isSending());
}

TEST_F(CirclePublishTest, APostWithoutSessionIsNotSent) {
    showCircle();
    // With an empty session nothing is published, and the row stays in state "0".
    user->setSsid("");
    ownPost("-0000008", 0);
    settle();
    EXPECT_EQ(http->count(kPublishPath), 0u);
    EXPECT_EQ(stateOf("-0000008"), "0");
}

} // namespace
} // namespace circle_tab_test
