/*
 * Builds the circle tab for tests and gives the helpers that seed its cache and read back its
 * state. SetUp sets a signed-in user, opens the per-user database and installs one responder for
 * the fake transport. Each path is answered from answers, a missing or Nothing entry gives a
 * transport failure, and uploads get generated keys. A test stores posts with cachePost,
 * cacheUnsent or the cache directly, and then calls showCircle, which builds the tab bar and
 * settles. ownPost needs showCircle first, because it hands the post to page. Reads go through
 * rowIds, stateOf, cached, upload, cellAt and toasts.
 */
#pragma once

// The circle tab in the main screen's shape (five stacks, the circle tab at index 3) for a
// signed-in parent with the per-user database on a reachable network, on the manual clock;
// the circle, file and security servers are played by the fake transport from one answer per
// path (nothing: a transport failure).

#include "circle/DeliverViewController.h"
#include "circle/LoadMessageModel.h"
#include "circle/NewFriendViewController.h"
#include "circle/TableHeaderView.h"
#include "circle/YMTableViewCell.h"
#include "circle/YMTextData.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "common/session/CurrentUser.h"
#include "common/storage/CircleCache.h"
#include "common/storage/DataPacker.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/Toast.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/foundation/DateFormat.h"
#include "platform/graphics/Image.h"
#include "platform/net/Reachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace circle_tab_test {

using foundation::Value;
using namespace school;

// The server paths the responder tells apart; the feed test compares request counts and bodies
// against them.
inline constexpr const char* kLookBlogPath = "/v2/blog/lookBlog";
inline constexpr const char* kPublishPath = "/v2.2/blog/publishBlog";
inline constexpr const char* kUploadPath = "/upload";
inline constexpr const char* kPraisePath = "/v2/blog/praise";
inline constexpr const char* kDeletePath = "/v2/blog/deleBlog";
inline constexpr const char* kTopIconPath = "/v2/updateUserTopIcon";

// A post of "/blog/lookBlog" as the server lists it.
inline Value feedItem(std::int64_t postId, const std::string& sendTime, std::int64_t uid = 10102,
                      const std::string& content = {}) {
    // The icon is derived from the uid, so uid 10102 gives "icon-10102". Content defaults to "post
    // <id>", so postId 41 gives "post 41".
    return Value::object({{"postId", postId},
                          {"uid", uid},
                          {"xm", "陈静"},
                          {"nick", "静静"},
                          {"icon", "icon-" + std::to_string(uid)},
                          {"range", "1,2"},
                          {"content", content.empty() ? "post " + std::to_string(postId) : content},
                          {"files", Value::array({})},
                          {"sendTime", sendTime},
                          {"topIcon", ""}});
}

// An answer that holds only an error code and no data.
inline Value errAnswer(int err) {
    return Value::object({{"err", err}});
}

class CircleTabFixture : public school::test::AppTest {
protected:
    void SetUp() override {
        AppConfig::set(foundation::Config{});
        foundation::setDefaultTimeZone("Asia/Shanghai");
        ui::Screen::main().setSize({320, 568});
        // The uid "10101" is what makes a post own: the tests store own posts and match icon and
        // nick notices against this uid.
        user = currentUser();
        user->identity().uid = "10101";
        user->identity().nickname = "洋洋爸爸";
        user->identity().xm = "刘洋";
        user->identity().utype = Value(1);
        user->setSsid("ssid-of-the-circle-tab");
        // The tests use 2 for an online user and 0 for an offline one; the responder's answers are
        // only reached while online.
        user->connection().networkStatus = 2;
        env().reachability()->setStatusForTesting(net::Reachability::ReachableViaWiFi);
        // The per-user database is opened and its tables are created before any cache write. SetUp
        // stops at once if it cannot be opened.
        UserDatabase files(user);
        ASSERT_TRUE(files.dataBase());
        files.createDBTable();
        // Nothing new on the server unless a test says so.
        const Value emptyLists =
            Value::object({{"err", 0}, {"data", Value::object({{"list", Value::array({})}})}});
        // These defaults give every feed, praise and comment fetch an empty list rather than a
        // transport failure, unless a test replaces them.
        answers[kLookBlogPath] = emptyLists;
        answers["/v2/blog/GetMorePraiseComment"] = emptyLists;
        answers["/v2/blog/GetMoreComment"] = emptyLists;
        // Uploads are handled before the answers lookup. Each one is counted, and it gets
        // uploadAnswer when one is set, or otherwise state 0 with a key numbered from the count,
        // so the second upload gets "file-2".
        http->setResponder([this](const net::FakeHttpTransport::Request& r) {
            if (r.path() == kUploadPath) {
                ++uploads;
                if (!uploadAnswer.isNothing()) return net::FakeHttpTransport::json(uploadAnswer);
                return net::FakeHttpTransport::json(
                    Value::object({{"state", 0}, {"key", "file-" + std::to_string(uploads)}}));
            }
            const auto it = answers.find(r.path());
            // Setting answers[path] = Value() therefore stands for a request that times out.
            if (it == answers.end() || it->second.isNothing())
                return net::FakeHttpTransport::transportFailure("The request timed out.");
            return net::FakeHttpTransport::json(it->second);
        });
    }
    // The driver is released before the window it was built on. A test may call TearDown itself to
    // rebuild the tab, and resetting pointers that are already null does no harm.
    void TearDown() override {
        driver.reset();
        window.reset();
        tabs.reset();
        page.reset();
    }

    // The main screen with the circle tab selected, its cache read.
    void showCircle() {
        // The page sits in the fourth of five navigation stacks, index 3, and the other four hold
        // plain controllers. Wrapping each in mainNavViewController gives the page the
        // navigationController that nav() and top() use.
        page = std::make_shared<NewFriendViewController>();
        page->setTitle("动态");
        std::vector<std::shared_ptr<ui::ViewController>> stacks;
        for (int i = 0; i < 5; ++i)
            stacks.push_back(std::make_shared<mainNavViewController>(
                i == 3 ? std::static_pointer_cast<ui::ViewController>(page)
                       : std::make_shared<ui::ViewController>()));
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers(stacks);
        tabs->setSelectedIndex(3);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        window->setRootViewController(tabs);
        // The driver is built only once the window is key and has its root, and settle then lets
        // the page read its cache and lay itself out.
        driver = std::make_unique<ui::test::Driver>(window);
        settle();
    }
    void settle() {
        // The loop runs until idle first, so queued work and timers that are due have fired before
        // the driver settles the views.
        loop.runUntilIdle();
        driver->settle();
    }
    std::shared_ptr<ui::NavigationController> nav() const { return page->navigationController(); }
    std::shared_ptr<ui::ViewController> top() const { return nav()->topViewController(); }
    void back() {
        // The pop is not animated, so one settle finishes it.
        nav()->popViewController(false);
        settle();
    }

    // A published post of another user in the feed cache.
    void cachePost(std::int64_t postId, const std::string& sendTime, std::int64_t uid = 10102) {
        CircleCache::current().storeFeedPost(feedItem(postId, sendTime, uid));
    }
    // An own post composed here and not published: its row as the compose page writes it,
    // its pictures in the image cache under their keys.
    void cacheUnsent(const std::string& postId, const std::string& sendTime,
                     const std::vector<std::string>& keys, const std::string& state = "2") {
        // Each key's picture is stored in the image cache, and on disk as PNG, under fileServer
        // plus the key, where a cell would look it up. The keys are then packed into the row's
        // files column.
        Value list = Value::array({});
        for (const auto& key : keys) {
            list.append(Value(key));
            auto picture = graphics::Image::create(40, 30);
            ASSERT_TRUE(ImageDownloader::shared().cache()->store(AppConfig::fileServer() + key, picture,
                                                                 picture->pngData().valueOr({})));
        }
        // The row is written with the range "1,2,4" and the state given, "2" by default, the same
        // state ownPost writes.
        Util::insertBlogData(Value(postId), Value(user->identity().uid), Value(user->identity().xm),
                             Value(user->identity().nickname), Value(""), Value(""), Value("1,2,4"),
                             Value("my own words"), Value(DataPacker::dataPack(list)), Value(state),
                             Value(sendTime));
    }

    // The post ids of the rows, in order.
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const auto& row : page->tableDataSource())
            ids.push_back(row->messageBody().postId);
        return ids;
    }
    std::string stateOf(const std::string& postId) const {
        // Gives the isSuccess text of the first row with that id, or "(no row)" when none matches.
        for (const auto& row : page->tableDataSource())
            if (row->messageBody().postId == postId) return row->messageBody().isSuccess;
        return "(no row)";
    }
    // A Blog column of a post's cache row, as text; "(no row)" without one.
    std::string cached(const std::string& postId, const std::string& column) const {
        // The column name is pasted into the SQL while the postId is bound, so column must be a
        // plain Blog column name.
        auto rows = user->db->query("SELECT " + column + " AS v FROM Blog WHERE postId=?", {Value(postId)});
        if (!rows || rows->empty()) return "(no row)";
        return (*rows)[0]["v"].stringValue();
    }
    std::vector<std::string> cachedFiles(const std::string& postId) const {
        std::vector<std::string> out;
        auto rows = user->db->query("SELECT files FROM Blog WHERE postId=?", {Value(postId)});
        if (!rows || rows->empty()) return out;
        // The files column holds a DataPacker blob, which is unpacked back into its list of keys.
        const Value files = DataPacker::dataUnpack((*rows)[0]["files"].data());
        for (const Value& key : files.items())
            out.push_back(key.stringValue());
        return out;
    }
    // The n-th upload sent (from 0), or null.
    const net::FakeHttpTransport::Request* upload(std::size_t n = 0) const {
        // Only upload requests with a form count. n is counted down across them, so for n = 1 the
        // first is skipped and the second is returned.
        for (const auto& r : http->requests())
            if (r.path() == kUploadPath && r.form && n-- == 0) return &r;
        return nullptr;
    }
    // The visible cell of a row.
    std::shared_ptr<YMTableViewCell> cellAt(int row) const {
        // The cast yields null when the cell at that row is not a YMTableViewCell.
        return std::dynamic_pointer_cast<YMTableViewCell>(
            page->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row}));
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        // Toasts on the window come first, then those on the page's own view.
        for (const auto& toast : Toast::toastsOn(*window))
            out.push_back(toast->message());
        for (const auto& toast : Toast::toastsOn(*page->view()))
            out.push_back(toast->message());
        return out;
    }

    // A post handed over by the compose page: its pictures kept under temporary keys.
    WFMessageBody ownPost(const std::string& postId, int pictures, std::vector<ui::Size> sizes = {}) {
        WFMessageBody body;
        body.postId = postId;
        body.posterUid = user->identity().uid;
        body.posterNick = user->identity().nickname;
        body.posterContent = "运动会照片";
        body.posterTime = "2026-12-15 12:00:00";
        body.postRange = "1,2,4";
        body.isSuccess = "0";
        for (int i = 0; i < pictures; ++i) {
            const ui::Size size =
                i < static_cast<int>(sizes.size()) ? sizes[static_cast<std::size_t>(i)] : ui::Size{40, 30};
            auto picture =
                graphics::Image::create(static_cast<int>(size.width), static_cast<int>(size.height));
            const std::string key = postId + "-key-" + std::to_string(i);
            ImageDownloader::shared().cache()->storeInMemory(AppConfig::fileServer() + key, picture);
            body.posterPostImage->push_back(PostImage(picture));
            body.posterPostImgUrl->push_back(key);
        }
        Value keys = Value::array({});
        for (const auto& key : *body.posterPostImgUrl)
            keys.append(Value(key));
        // The page gets the body, marked "0", before the cache row exists. The row is then written
        // with state "2" and the same range, content, time and packed keys.
        page->deliverMessage(body);
        Util::insertBlogData(Value(postId), Value(user->identity().uid), Value(user->identity().xm),
                             Value(user->identity().nickname), Value(""), Value(""), Value(body.postRange),
                             Value(body.posterContent), Value(DataPacker::dataPack(keys)), Value("2"),
                             Value(body.posterTime));
        return body;
    }

    std::shared_ptr<UserData> user;
    std::shared_ptr<NewFriendViewController> page;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
    // The answer for each path. A Nothing value, or a path with no entry, makes the responder
    // report a transport failure.
    std::map<std::string, Value> answers;
    // Starts as Nothing, which makes uploads get the generated "file-<n>" keys.
    Value uploadAnswer;
    // Counts every upload request the responder has answered; it also numbers the generated keys.
    int uploads = 0;
};

} // namespace circle_tab_test
