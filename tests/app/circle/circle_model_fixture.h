/*
 * Builds the state that the circle model tests share. The constructor signs the user in, creates
 * the per-user tables, installs the HTTP responder over the answers map, and attaches a recording
 * delegate to the model before it registers the notification observers. Tests fill answers and
 * then call openFeed. events, praisersWhenLoaded and pagesWhenLoaded are then checked against what
 * the model did. A path with no answer, or an answer that is nothing, fails at the transport,
 * which is how a test makes a request time out.
 */
#pragma once

// A signed-in parent with the per-user database, the circle data model of the environment
// with a recording delegate, and the fake HTTP transport answering as the circle server from
// one answer per path (nothing: a transport failure). Events (delegate calls and the model's
// notifications) are recorded in order.

#include "circle/CircleNotifications.h"
#include "circle/LoadDataDelegate.h"
#include "circle/LoadMessageModel.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/CircleCache.h"
#include "common/storage/UserDatabase.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace circle_test {

using foundation::Value;
using namespace school;

constexpr const char* kLookBlog = "/v2/blog/lookBlog";
constexpr const char* kPraiseList = "/v2/blog/GetMorePraiseComment";
constexpr const char* kComments = "/v2/blog/GetMoreComment";
constexpr const char* kPraise = "/v2/blog/praise";

// An item of "/blog/lookBlog" by a poster of the seeded school.
inline Value postItem(std::int64_t postId, const std::string& sendTime, std::int64_t uid = 10102) {
    return Value::object({{"postId", postId},
                          {"uid", uid},
                          {"xm", "陈静"},
                          {"nick", "静静"},
                          {"icon", "icon-10102"},
                          {"range", "1,2"},
                          {"content", "post " + std::to_string(postId)},
                          {"files", Value::array({})},
                          {"sendTime", sendTime},
                          {"topIcon", "cover-10102"}});
}

// Wraps items as data.list under err, which is 0 unless given.
inline Value blogPage(std::vector<Value> items, int err = 0) {
    return Value::object({{"err", err}, {"data", Value::object({{"list", Value(std::move(items))}})}});
}

class RecordingDelegate : public LoadDataDelegate {
public:
    explicit RecordingDelegate(std::function<void(const std::string&)> record)
        : m_record(std::move(record)) {}
    // The two delegate callbacks are recorded under the names "loaded" and "failed".
    void loadCircleDataSucess() override { m_record("loaded"); }
    void loadCircleDataFile() override { m_record("failed"); }

private:
    std::function<void(const std::string&)> m_record;
};

class CircleModelFixture : public school::test::AppTest {
protected:
    CircleModelFixture() {
        user = Util::getCurrentUserInfo();
        user->identity().uid = "10101";
        user->identity().nickname = "洋洋爸爸";
        user->identity().xm = "刘洋";
        user->identity().utype = 1;
        user->setSsid("ssid-of-the-session");
        user->connection().networkStatus = 2;
        // The user database is opened and its tables are created before any model query runs.
        UserDatabase files(user);
        EXPECT_TRUE(files.dataBase());
        files.createDBTable();

        http->setResponder([this](const net::FakeHttpTransport::Request& request) {
            const auto answer = answers.find(request.path());
            // This result is what the model sees as a timeout.
            if (answer == answers.end() || answer->second.isNothing())
                return net::FakeHttpTransport::transportFailure("The request timed out.");
            return net::FakeHttpTransport::json(answer->second);
        });

        model = LoadMessageModel::sharedModel();
        delegate = std::make_shared<RecordingDelegate>([this](const std::string& event) {
            events.push_back(event);
            // What the tab would copy at that moment.
            praisersWhenLoaded.push_back(model->praiseArr().size());
            // The appended page is recorded only on "loaded", so pagesWhenLoaded can be shorter
            // than praisersWhenLoaded.
            if (event == "loaded") pagesWhenLoaded.push_back(model->appendedPage());
        });
        model->setDelegate(delegate);
        // Each of the three notifications is observed only when the model is the sender, and its
        // name goes into the same events list, so it interleaves with the delegate's events.
        for (const char* name : {CircleNotifications::kRequestFailed, CircleNotifications::kRequestTimedOut,
                                 CircleNotifications::kGetPersonData})
            foundation::NotificationCenter::defaultCenter().addObserver(
                observer, name, [this](const foundation::Notification& n) { events.push_back(n.name); },
                model.get());
    }

    // What the circle tab does when it is made, and at each rebuild.
    void openFeed() {
        // Reloads are allowed again first, because a send turns them off.
        model->setCanReaload(true);
        model->selectBlogDataWithUid("");
        model->selectZanData();
        model->selectPingLun();
    }
    // The data of the n-th "/blog/lookBlog" request.
    Value lookBlogData(std::size_t n) {
        // Returns a null Value when fewer than n + 1 lookBlog requests were made.
        const auto bodies = http->bodies(kLookBlog);
        return n < bodies.size() ? bodies[n]["data"] : Value();
    }
    std::int64_t count(const char* table) {
        auto rows = user->db->query(std::string("SELECT count(*) AS n FROM ") + table);
        // Returns -1 when the query fails or gives no row.
        return rows && !rows->empty() ? (*rows)[0]["n"].integerValue() : -1;
    }

    std::shared_ptr<UserData> user;
    std::shared_ptr<LoadMessageModel> model;
    std::shared_ptr<RecordingDelegate> delegate;
    // The notification observers are registered under this token.
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    // Keyed by request path; the responder reads it on each request, so a test may change it
    // between calls.
    std::map<std::string, Value> answers;
    std::vector<std::string> events;
    std::vector<std::size_t> praisersWhenLoaded;
    std::vector<std::optional<LoadMessageModel::AppendedPage>> pagesWhenLoaded;
};

} // namespace circle_test
