// The circle feed's costs, each beside its floor, at three sizes.
//
// Building: 100, 1,000 and 10,000 posts with five praise records and five comment rows each,
// joined by the feed model builder into measured rows, beside the same join done by a bare
// loop (one hash index of each list, one body per post with its praisers and comment lines,
// each measured) and, for information, the same bodies made beforehand and only measured. Each
// keeps its rows until the next round, as the builder keeps its last build.
//
// Paging: the circle tab with 1, 9 or 99 pages of ten posts on show (each with its praise and
// comments in the cache) loads the next page: the "/blog/lookBlog" answer, the praise-list and
// comment answers (texts parsed as the transport parses them), the cache's writes and reads and
// the page's new rows, laid out. The floor does the same page bare on a database of the same
// rows: the three texts parsed, the same statements prepared once and stepped with the columns
// read in place, the same keyed archives, the ten rows made and measured.
#include "Suite.h"
#include "circle/LoadDataModel.h"
#include "circle/LoadMessageModel.h"
#include "circle/NewFriendViewController.h"
#include "circle/YMTextData.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/CurrentUser.h"
#include "common/storage/CircleCache.h"
#include "common/storage/DataPacker.h"
#include "common/storage/UserDatabase.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/net/testing/FakeHttpTransport.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace school;
using foundation::Value;

namespace {

// Every post in both the records and the answers gets exactly this many praisers and comments.
constexpr int kPraisesPerPost = 5;
constexpr int kCommentsPerPost = 5;
constexpr int kPostsPerPage = 10;
// Sentences pick a word with r % 18, so this list must keep exactly 18 entries.
const char* const kWords[] = {"今天", "学校", "运动会", "同学们", "老师", "家长会", "作业", "通知", "明天",
                              "下午", "比赛", "，",     "。",     "！",   "大家",   "注意", "安全", "谢谢"};
// Every name lookup takes an index modulo 8, matching the eight entries here.
const char* const kNames[] = {"王老师", "李明", "张伟妈妈", "刘芳", "陈", "Amy", "杨洋爸爸", "赵磊"};

// A school's texts, the same on every run.
class Texts {
public:
    explicit Texts(std::uint32_t seed) : m_seed(seed) {}
    // Linear congruential step, wrapping at 2^32, that returns the state's top 24 bits: seed 1
    // becomes 1015568748, which yields 3967065.
    std::uint32_t next() { return (m_seed = m_seed * 1664525u + 1013904223u) >> 8; }
    // Each word is drawn from one step; when r % 23 is 0 it becomes an emoticon tag numbered 1 to
    // 50 instead: r = 46 gives 46 / 23 % 50 + 1 = 3, so "[em:3:]".
    std::string sentence(int count) {
        std::string s;
        for (int i = 0; i < count; ++i) {
            const auto r = next();
            s += r % 23 == 0 ? "[em:" + std::to_string(r / 23 % 50 + 1) + ":]" : std::string(kWords[r % 18]);
        }
        return s;
    }

private:
    std::uint32_t m_seed;
};

// The n-th post of the feed from the newest: its id and its send time fall with n.
std::string postIdAt(int n) {
    // Post 0 is "1000000" and post 1 is "999999", so ids count down from the newest post.
    return std::to_string(1000000 - n);
}
// Worked from minutes = 600000 - n: for n = 0 the month is 1 + 13 % 12 = 2, the day is 1 + 416 %
// 28 = 25, the hour is 10000 % 24 = 16 and the minute is 0, giving "2015-02-25 16:00:00".
std::string sendTimeAt(int n) {
    const int minutes = 600000 - n;
    char text[32];
    std::snprintf(text, sizeof text, "2015-%02d-%02d %02d:%02d:00", 1 + minutes / 43200 % 12,
                  1 + minutes / 1440 % 28, minutes / 60 % 24, minutes % 60);
    return text;
}

// --- Building

struct Records {
    std::vector<MessageDO> posts;
    std::vector<LoadPraiseInfo> praises;
    std::vector<LoadReplyDO> replies;
};

// The cache's lists as the circle data model reads them: posts newest first, praisers of each
// post, comments of each post newest first.
Records records(int posts) {
    // A fixed seed makes every run build identical texts, so times at one size compare across
    // runs.
    Texts texts(20150901);
    Records out;
    for (int p = 0; p < posts; ++p) {
        const std::string id = postIdAt(p);
        MessageDO post;
        post.postId = id;
        // Posters cycle through 40 uids, 200 to 239, so many posts share a poster.
        post.posterUid = std::to_string(200 + p % 40);
        post.posterNick = kNames[p % 8];
        post.posterIcon = "icon-" + post.posterUid;
        post.postRange = "1,2,4";
        post.postContent = texts.sentence(static_cast<int>(5 + texts.next() % 40));
        // Every tenth post, starting with post 3, gets the same run of digits appended to its
        // content.
        if (p % 10 == 3) post.postContent += "电话13812345678";
        // The file count is drawn once, from 0 to 9 keys per post.
        for (std::uint32_t i = 0, n = texts.next() % 10; i < n; ++i)
            post.postFiles.push_back("key-" + std::to_string(i));
        post.postTime = sendTimeAt(p);
        post.isSuccess = "1";
        out.posts.push_back(std::move(post));
        for (int i = 0; i < kPraisesPerPost; ++i) {
            LoadPraiseInfo praise;
            praise.postId = id;
            praise.uid = std::to_string(300 + (p + i) % 60);
            praise.nick = kNames[(p + i) % 8];
            praise.xm = praise.nick;
            praise.rateCnt = std::to_string(kPraisesPerPost);
            out.praises.push_back(std::move(praise));
        }
        for (int c = 0; c < kCommentsPerPost; ++c) {
            LoadReplyDO reply;
            reply.postId = id;
            // The comment id is unique across the whole feed: post 2's comment 3 has id 13.
            reply.idNum = std::to_string(p * kCommentsPerPost + c);
            reply.uid = std::to_string(400 + c);
            reply.nick = kNames[(p + c) % 8];
            reply.content = texts.sentence(static_cast<int>(2 + texts.next() % 12));
            out.replies.push_back(std::move(reply));
        }
    }
    return out;
}

// The environment's current user has uid "301", which falls in the praisers' range of 300 to 359:
// post 1's first praiser is 300 + 1 = 301, so some posts are praised by the user.
struct Environment {
    // Building passes no data root; PagedUser passes its own temporary directory.
    explicit Environment(std::string dataRoot = {}) {
        AppEnvironment::Options options;
        options.dataRoot = std::move(dataRoot);
        options.fontMetrics = graphics::FontMetrics::freetype();
        options.logSink = core::Log::discard();
        env = std::make_unique<AppEnvironment>(std::move(options));
        currentUser()->identity().uid = "301";
        currentUser()->identity().nickname = "我";
    }
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    std::unique_ptr<AppEnvironment> env;
};

// A missing CJK font makes freetype() fail, and the benchmark skips with an error instead of
// measuring rows laid out without glyphs.
bool fontInstalled(benchmark::State& state) {
    if (graphics::FontMetrics::freetype()) return true;
    state.SkipWithError("no CJK font installed");
    return false;
}

void buildFeed(benchmark::State& state, int posts) {
    if (!fontInstalled(state)) return;
    Environment environment;
    const Records all = records(posts);
    // One builder serves every round; the sum of row counts is kept so the build's result is used.
    const auto builder = LoadDataModel::dataModel();
    std::size_t rows = 0;
    for (auto _ : state)
        rows += builder->DataMessageArr(all.posts, all.praises, all.replies).size();
    benchmark::DoNotOptimize(rows);
}

// The floor: the same join by a bare loop, the same bodies and measured rows.
void joinBare(benchmark::State& state, int posts) {
    if (!fontInstalled(state)) return;
    Environment environment;
    const Records all = records(posts);
    const std::string own = currentUser()->identity().uid;
    LoadDataModel::Rows kept;
    for (auto _ : state) {
        // The indexes are rebuilt inside the timed loop each round, so the floor pays for the join
        // as the builder does.
        std::unordered_map<std::string, std::vector<const LoadPraiseInfo*>> praisers;
        std::unordered_map<std::string, std::vector<const LoadReplyDO*>> replies;
        // One bucket is reserved per post, since each post has its own praise and comment keys.
        praisers.reserve(all.posts.size());
        replies.reserve(all.posts.size());
        // Pointers are pushed in record order, so each post's praisers and comments keep the order
        // the cache lists gave them.
        for (const auto& praise : all.praises)
            praisers[praise.postId].push_back(&praise);
        for (const auto& reply : all.replies)
            replies[reply.postId].push_back(&reply);
        LoadDataModel::Rows rows;
        rows.reserve(all.posts.size());
        for (const MessageDO& post : all.posts) {
            WFMessageBody body;
            body.postId = post.postId;
            body.posterUid = post.posterUid;
            body.posterNick = post.posterNick;
            body.posterImgstr = post.posterIcon;
            body.posterContent = post.postContent;
            body.postRange = post.postRange;
            body.posterTime = post.postTime;
            body.isSuccess = *post.isSuccess;
            body.posterPostImgUrl->assign(post.postFiles.begin(), post.postFiles.end());
            body.posterPostImage->assign(post.postFiles.begin(), post.postFiles.end());
            // With operator[], a post without praise would gain an empty entry; here every post
            // has five praisers.
            for (const LoadPraiseInfo* p : praisers[post.postId]) {
                body.posterFavour->push_back(p->nick);
                body.favourUidArray->push_back(p->uid);
                body.posterFavourInfo->push_back({p->nick, p->uid, p->xm, p->rateCnt});
                // Becomes true as soon as any praiser's uid equals the current user's, and stays
                // true.
                body.isFavour = body.isFavour || p->uid == own;
            }
            for (const LoadReplyDO* r : replies[post.postId]) {
                body.posterReplies->push_back({r->nick, r->uid, r->idNum, "", *r->content});
                body.repliesUidArray->push_back(r->uid);
            }
            rows.push_back(LoadDataModel::measuredRow(body));
        }
        // Assigning releases the previous round's rows inside the timing, as the builder drops its
        // last build when it builds again.
        kept = std::move(rows);
    }
    benchmark::DoNotOptimize(kept.data());
}

// For information: the bodies the builder makes, made beforehand, each only measured.
void measureSameTexts(benchmark::State& state, int posts) {
    if (!fontInstalled(state)) return;
    Environment environment;
    const Records all = records(posts);
    const auto builder = LoadDataModel::dataModel();
    // One untimed build provides the bodies; the copy keeps them fixed while only measuredRow is
    // timed.
    builder->DataMessageArr(all.posts, all.praises, all.replies);
    const std::vector<WFMessageBody> bodies = builder->contentDataSource;
    LoadDataModel::Rows kept;
    for (auto _ : state) {
        LoadDataModel::Rows rows;
        rows.reserve(bodies.size());
        for (const auto& body : bodies)
            rows.push_back(LoadDataModel::measuredRow(body));
        kept = std::move(rows);
    }
    benchmark::DoNotOptimize(kept.data());
}

// --- Paging

// The n-th post as "/blog/lookBlog" lists it, its praise element and its comment element.
Value feedItem(int n, Texts& texts) {
    Value files = Value::array({});
    // Zero to three file keys, each tagged with the post's id.
    for (std::uint32_t i = 0, count = texts.next() % 4; i < count; ++i)
        files.append("key-" + postIdAt(n) + "-" + std::to_string(i));
    const int poster = 200 + n % 40;
    // The answer carries postId and uid as numbers, unlike the string fields of the building
    // records.
    return Value::object({{"postId", std::stoll(postIdAt(n))},
                          {"uid", poster},
                          {"xm", kNames[n % 8]},
                          {"nick", kNames[n % 8]},
                          {"icon", "icon-" + std::to_string(poster)},
                          {"range", "1,2,4"},
                          {"content", texts.sentence(static_cast<int>(5 + texts.next() % 40))},
                          {"files", files},
                          {"sendTime", sendTimeAt(n)},
                          {"topIcon", "cover-" + std::to_string(poster)}});
}
// Lists the same praisers as records() does for the same post: uid 300 + (n + i) % 60 with names
// by (n + i) % 8.
Value praiseElement(int n) {
    Value list = Value::array({});
    for (int i = 0; i < kPraisesPerPost; ++i)
        list.append(Value::object(
            {{"uid", 300 + (n + i) % 60}, {"xm", kNames[(n + i) % 8]}, {"nick", kNames[(n + i) % 8]}}));
    return Value::object({{"postId", std::stoll(postIdAt(n))}, {"rateCnt", kPraisesPerPost}, {"list", list}});
}
Value commentElement(int n, Texts& texts) {
    Value list = Value::array({});
    for (int c = 0; c < kCommentsPerPost; ++c)
        list.append(Value::object({{"id", n * kCommentsPerPost + c},
                                   {"uid", 400 + c},
                                   {"xm", kNames[(n + c) % 8]},
                                   {"nick", kNames[(n + c) % 8]},
                                   {"content", texts.sentence(static_cast<int>(2 + texts.next() % 12))},
                                   {"sendTime", sendTimeAt(n * kCommentsPerPost + c)}}));
    return Value::object({{"postId", std::stoll(postIdAt(n))}, {"list", list}});
}
// Wraps a list as {"err":0,"data":{"list":[...]}}; a failed write yields an empty text.
std::string listAnswerText(Value list) {
    return foundation::json::write(
               Value::object({{"err", 0}, {"data", Value::object({{"list", std::move(list)}})}}))
        .valueOr("");
}

// The posts of the pages before the one loaded, already in the cache with their praise and
// comments, and the three answers of the page loaded.
struct Pages {
    std::vector<Value> shownItems, shownPraise, shownComments;
    std::string lookBlog, praise, comments;
};

// All but the last ten posts go to the cache and the last ten to the answers: page 2 puts posts 0
// to 9 in the cache and answers with posts 10 to 19.
Pages pages(int page) {
    Texts texts(20150901);
    Pages out;
    const int shown = (page - 1) * kPostsPerPage;
    Value items = Value::array({}), praise = Value::array({}), comments = Value::array({});
    // Every post draws its texts in the same order whatever the page, so the first posts are
    // identical at every page count.
    for (int n = 0; n < page * kPostsPerPage; ++n) {
        Value item = feedItem(n, texts);
        Value praised = praiseElement(n);
        Value commented = commentElement(n, texts);
        if (n < shown) {
            out.shownItems.push_back(std::move(item));
            out.shownPraise.push_back(std::move(praised));
            out.shownComments.push_back(std::move(commented));
        } else {
            items.append(std::move(item));
            praise.append(std::move(praised));
            comments.append(std::move(commented));
        }
    }
    out.lookBlog = listAnswerText(items);
    out.praise = listAnswerText(praise);
    out.comments = listAnswerText(comments);
    return out;
}

// A signed-in user whose circle cache holds the pages shown; a data root of its own.
struct PagedUser {
    // dir is declared before environment, so its path exists when the environment is built, and it
    // is removed after the environment at destruction.
    explicit PagedUser(const Pages& p) : environment(dir.path()) {
        auto user = currentUser();
        user->setSsid("bench-session");
        user->connection().networkStatus = 2;
        // The database is opened and its tables are created before the cache writes the shown
        // pages.
        UserDatabase files(user);
        files.dataBase();
        files.createDBTable();
        auto cache = CircleCache::current();
        // All the shown posts, praise and comments are written in one batch.
        cache.batch([&] {
            for (const Value& item : p.shownItems)
                cache.storeFeedPost(item);
            for (const Value& element : p.shownPraise)
                cache.setPraise(element["postId"], element["rateCnt"], element["list"]);
            for (const Value& element : p.shownComments)
                for (const Value& comment : element["list"].items())
                    cache.storeComment(element["postId"], comment);
        });
        http = std::make_shared<net::FakeHttpTransport>(environment.loop);
        // The responder holds p by reference, so the Pages must outlive this user; both benchmarks
        // keep theirs alive across every round.
        http->setResponder([&p](const net::FakeHttpTransport::Request& request) {
            const std::string path = request.path();
            if (path == "/v2/blog/lookBlog") return net::FakeHttpTransport::jsonText(p.lookBlog);
            if (path == "/v2/blog/GetMorePraiseComment") return net::FakeHttpTransport::jsonText(p.praise);
            if (path == "/v2/blog/GetMoreComment") return net::FakeHttpTransport::jsonText(p.comments);
            // Any other path gets a transport failure, so an unexpected request cannot pass
            // unnoticed as a valid answer.
            return net::FakeHttpTransport::transportFailure();
        });
        // From here on the environment's HTTP requests go to this fake transport, which answers on
        // the environment's loop.
        environment.env->setHttpTransport(http);
    }
    foundation::TemporaryDirectory dir;
    Environment environment;
    std::shared_ptr<net::FakeHttpTransport> http;
};

void feedPage(benchmark::State& state, int page) {
    if (!fontInstalled(state)) return;
    const Pages p = pages(page);
    // The tab must show the shown posts plus the new page: page 10 waits for 100 rows.
    const std::size_t target = static_cast<std::size_t>(page * kPostsPerPage);
    bool loaded = true;
    for (auto _ : state) {
        // Building the user, tab and window, the first layout and the first idle run are all left
        // out of the timing.
        state.PauseTiming();
        auto user = std::make_unique<PagedUser>(p);
        auto tab = std::make_shared<NewFriendViewController>();
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(std::make_shared<ui::NavigationController>(tab));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        user->environment.loop.runUntilIdle();
        state.ResumeTiming();

        // Only the load, its three answers, the cache work and the layout of the new rows fall
        // inside the timing.
        LoadMessageModel::sharedModel()->setCanReaload(true);
        LoadMessageModel::loadDataWithType(1, "");
        user->environment.loop.runUntil([&] { return tab->tableDataSource().size() == target; },
                                        core::seconds(60));
        window->layoutIfNeeded();

        state.PauseTiming();
        // A round that misses the row count marks the whole run, and the skip is reported after
        // the loop.
        loaded = loaded && tab->tableDataSource().size() == target;
        // The window is released before the tab and the user, so the user's environment and
        // database outlive the views that use them.
        window.reset();
        tab.reset();
        user.reset();
        state.ResumeTiming();
    }
    if (!loaded) state.SkipWithError("the page did not reach the rows");
}

// The page's rows made bare.
LoadDataModel::Rows bareRows(foundation::Database& db, const Pages& p);

// The floor: the same page bare, on a database of the same rows.
void barePage(benchmark::State& state, int page) {
    if (!fontInstalled(state)) return;
    const Pages p = pages(page);
    std::size_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto user = std::make_unique<PagedUser>(p);
        // The database opened by PagedUser for this round; only bareRows below is timed.
        auto& db = *currentUser()->db;
        state.ResumeTiming();

        auto rows = bareRows(db, p);

        state.PauseTiming();
        // The rows are counted and freed with timing paused.
        made += rows.size();
        rows.clear();
        user.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(made);
}

LoadDataModel::Rows bareRows(foundation::Database& db, const Pages& p) {
    // An answer that fails to parse becomes a null Value, and its loops below then have nothing to
    // go through.
    const Value posts = foundation::json::parse(p.lookBlog).valueOr(Value());
    const Value praise = foundation::json::parse(p.praise).valueOr(Value());
    const Value comments = foundation::json::parse(p.comments).valueOr(Value());
    // An upsert keyed on postId: a post already stored has every other column replaced.
    auto insertPost = db.prepare(
        "INSERT INTO Blog (postId,uid,xm,nick,icon,coverImg,range,content,files,isSuccess,sendTime) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(postId) DO UPDATE SET "
        "uid=excluded.uid,xm=excluded.xm,"
        "nick=excluded.nick,icon=excluded.icon,coverImg=excluded.coverImg,range=excluded.range,"
        "content=excluded.content,files=excluded.files,isSuccess=excluded.isSuccess,sendTime=excluded."
        "sendTime");
    // Rewrites the poster's other posts only where nick, icon or cover differs; IS NOT also treats
    // NULL as a value, so rows already equal are left alone.
    auto renamePoster =
        db.prepare("update Blog set nick=?, icon=?,coverImg=? WHERE uid =? AND (nick IS NOT ? "
                   "OR icon IS NOT ? OR coverImg IS NOT ?)");
    auto cover = db.prepare("INSERT OR REPLACE INTO coverImageBlog (uid,coverImg) VALUES (?,?)");
    auto setPraise = db.prepare("update Blog set rateCnt=?,list=? WHERE postId=?");
    auto insertComment = db.prepare("INSERT OR REPLACE INTO PingLunList "
                                    "(postId,pinglunId,uid,xm,nick,content,sendTime) VALUES (?,?,?,?,?,?,?)");
    auto readPost = db.prepare("SELECT * FROM Blog WHERE postId=?");
    auto readPraise = db.prepare("SELECT postId,rateCnt,list FROM Blog WHERE postId=?");
    auto readComments =
        db.prepare("SELECT * FROM PingLunList where postId=? ORDER BY sendTime DESC LIMIT 100");
    // Runs a statement to completion and resets it, so it can be bound again for the next element.
    const auto step = [](foundation::Statement& s) {
        while (s.step()) {
        }
        s.reset();
    };
    // One commit per answer, three in all, as the cache writes them.
    db.inOneCommit([&] {
        for (const Value& item : posts["data"]["list"].items()) {
            // Values must follow the column list's order; files are packed by DataPacker and
            // isSuccess is set to "1".
            insertPost->bindAll({item["postId"], item["uid"], item["xm"], item["nick"], item["icon"],
                                 item["topIcon"], item["range"], item["content"],
                                 Value(DataPacker::dataPack(item["files"])), "1", item["sendTime"]});
            step(*insertPost);
            renamePoster->bindAll({item["nick"], item["icon"], item["topIcon"], item["uid"], item["nick"],
                                   item["icon"], item["topIcon"]});
            step(*renamePoster);
            cover->bindAll({item["uid"], item["topIcon"]});
            step(*cover);
        }
    });
    db.inOneCommit([&] {
        for (const Value& element : praise["data"]["list"].items()) {
            setPraise->bindAll(
                {element["rateCnt"], Value(DataPacker::dataPack(element["list"])), element["postId"]});
            step(*setPraise);
        }
    });
    db.inOneCommit([&] {
        for (const Value& element : comments["data"]["list"].items())
            for (const Value& c : element["list"].items()) {
                insertComment->bindAll(
                    {element["postId"], c["id"], c["uid"], c["xm"], c["nick"], c["content"], c["sendTime"]});
                step(*insertComment);
            }
    });
    LoadDataModel::Rows rows;
    for (const Value& item : posts["data"]["list"].items()) {
        const Value id = item["postId"];
        WFMessageBody body;
        // SELECT * yields the table's own column order, set by createDBTable rather than by the
        // insert's list, so content is read at 8 and files at 9.
        readPost->bind(1, id);
        // A post without a row leaves its body empty, but its row is still measured and added.
        if (readPost->step()) {
            body.postId = std::to_string(readPost->integer(0));
            body.posterUid = readPost->text(1);
            body.posterNick = readPost->text(3);
            body.posterImgstr = readPost->text(4);
            body.posterCoverImgstr = readPost->text(5);
            body.postRange = readPost->text(6);
            body.posterContent = readPost->text(8);
            const Value files = DataPacker::dataUnpack(readPost->blob(9));
            for (const Value& key : files.items())
                body.posterPostImgUrl->push_back(key.stringValue());
            body.posterPostImage->assign(body.posterPostImgUrl->begin(), body.posterPostImgUrl->end());
            body.isSuccess = readPost->text(10);
            body.posterTime = readPost->text(11);
        }
        readPost->reset();
        readPraise->bind(1, id);
        // The praise count is read once and copied into each praiser's info entry.
        if (readPraise->step()) {
            const std::string rateCnt = readPraise->text(1);
            const Value list = DataPacker::dataUnpack(readPraise->blob(2));
            for (const Value& e : list.items()) {
                body.posterFavour->push_back(e["nick"].stringValue());
                body.favourUidArray->push_back(e["uid"].stringValue());
                body.posterFavourInfo->push_back(
                    {e["nick"].stringValue(), e["uid"].stringValue(), e["xm"].stringValue(), rateCnt});
            }
        }
        readPraise->reset();
        readComments->bind(1, id);
        // At most 100 comments per post, newest send time first.
        while (readComments->step()) {
            body.posterReplies->push_back({readComments->text(4), readComments->text(2),
                                           readComments->text(1), "", readComments->text(5)});
            body.repliesUidArray->push_back(readComments->text(2));
        }
        readComments->reset();
        rows.push_back(LoadDataModel::measuredRow(body));
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    // The shared application is reset before any benchmark builds its windows.
    ui::Application::shared().reset();
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    bench::Suite suite;
    // Each iteration of a page makes its user's database and tab anew, outside the timing.
    const auto pageRuns = [&suite](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(suite.iterations(20));
    };
    for (const int posts : {100, 1000, 10000}) {
        const std::string n = std::to_string(posts);
        suite.add(
            "BM_BuildFeed/" + n, [posts](benchmark::State& s) { buildFeed(s, posts); }, ms);
        suite.add(
            "BM_JoinBare/" + n, [posts](benchmark::State& s) { joinBare(s, posts); }, ms);
        suite.add(
            "BM_MeasureSameTexts/" + n, [posts](benchmark::State& s) { measureSameTexts(s, posts); }, ms);
        suite.compare(n + " posts built / the same join bare", "BM_BuildFeed/" + n, "BM_JoinBare/" + n, 1.2);
        suite.compare(n + " posts built / the same bodies measured (information)", "BM_BuildFeed/" + n,
                      "BM_MeasureSameTexts/" + n);
    }
    // Pages 2, 10 and 100 leave 1, 9 and 99 pages of ten posts on show before the load.
    for (const int page : {2, 10, 100}) {
        const std::string n = std::to_string(page);
        suite.add(
            "BM_FeedPage/" + n, [page](benchmark::State& s) { feedPage(s, page); }, pageRuns);
        suite.add(
            "BM_BarePage/" + n, [page](benchmark::State& s) { barePage(s, page); }, pageRuns);
        suite.compare("feed page " + n + " / the same page bare", "BM_FeedPage/" + n, "BM_BarePage/" + n,
                      1.5);
    }
    return suite.run(argc, argv);
}
