// Building the circle feed: 1,000 posts with 5,000 praise records and 5,000 comment rows joined
// by the feed model builder into measured rows, beside its floor: the same posts, already
// joined, only measured (layout data made and its three heights computed) and kept until the
// next round as the builder keeps its rows. The difference is the join: the bodies, the
// praisers and the comment lines made from the records. The run ends with the ratio.
#include "Suite.h"
#include "circle/LoadDataModel.h"
#include "circle/YMTextData.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/CurrentUser.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace school;

namespace {

constexpr int kPosts = 1000;
constexpr int kPraisesPerPost = 5;
constexpr int kCommentsPerPost = 5;

struct Records {
    std::vector<MessageDO> posts;
    std::vector<LoadPraiseInfo> praises;
    std::vector<LoadReplyDO> replies;
};

// The cache's lists as the circle data model reads them: posts newest first, praisers of each
// post, comments of each post newest first; a school's texts, the same on every run.
Records records() {
    const char* words[] = {"今天", "学校", "运动会", "同学们", "老师", "家长会", "作业", "通知", "明天",
                           "下午", "比赛", "，",     "。",     "！",   "大家",   "注意", "安全", "谢谢"};
    const char* names[] = {"王老师", "李明", "张伟妈妈", "刘芳", "陈", "Amy", "杨洋爸爸", "赵磊"};
    std::uint32_t seed = 20150901;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    const auto sentence = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) {
            const auto r = next();
            s += r % 23 == 0 ? "[em:" + std::to_string(r / 23 % 50 + 1) + ":]" : std::string(words[r % 18]);
        }
        return s;
    };
    Records out;
    for (int p = 0; p < kPosts; ++p) {
        const std::string id = std::to_string(100000 - p);
        MessageDO post;
        post.postId = id;
        post.posterUid = std::to_string(200 + p % 40);
        post.posterNick = names[p % 8];
        post.posterIcon = "icon-" + post.posterUid;
        post.postRange = "1,2,4";
        post.postContent = sentence(static_cast<int>(5 + next() % 40));
        if (p % 10 == 3) post.postContent += "电话13812345678";
        for (std::uint32_t i = 0, n = next() % 10; i < n; ++i)
            post.postFiles.push_back("key-" + std::to_string(i));
        post.postTime = "2015-09-01 10:00:00";
        post.isSuccess = "1";
        out.posts.push_back(std::move(post));
        for (int i = 0; i < kPraisesPerPost; ++i) {
            LoadPraiseInfo praise;
            praise.postId = id;
            praise.uid = std::to_string(300 + (p + i) % 60);
            praise.nick = names[(p + i) % 8];
            praise.xm = praise.nick;
            praise.rateCnt = std::to_string(kPraisesPerPost);
            out.praises.push_back(std::move(praise));
        }
        for (int c = 0; c < kCommentsPerPost; ++c) {
            LoadReplyDO reply;
            reply.postId = id;
            reply.idNum = std::to_string(p * kCommentsPerPost + c);
            reply.uid = std::to_string(400 + c);
            reply.nick = names[(p + c) % 8];
            reply.content = sentence(static_cast<int>(2 + next() % 12));
            out.replies.push_back(std::move(reply));
        }
    }
    return out;
}

struct Environment {
    Environment() {
        AppEnvironment::Options options;
        options.fontMetrics = graphics::FontMetrics::freetype();
        options.logSink = core::Log::discard();
        env = std::make_unique<AppEnvironment>(std::move(options));
        currentUser()->identity().uid = "301";
        currentUser()->identity().nickname = "我";
    }
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    std::unique_ptr<AppEnvironment> env;
};

void buildFeed1000(benchmark::State& state) {
    if (!graphics::FontMetrics::freetype()) {
        state.SkipWithError("no CJK font installed");
        return;
    }
    Environment environment;
    const Records all = records();
    const auto builder = LoadDataModel::dataModel();
    std::size_t rows = 0;
    for (auto _ : state)
        rows += builder->DataMessageArr(all.posts, all.praises, all.replies).size();
    benchmark::DoNotOptimize(rows);
    state.counters["praise"] = double(all.praises.size());
    state.counters["comments"] = double(all.replies.size());
}

// The floor: the bodies the builder makes, made beforehand, each only measured.
void measureSameTexts1000(benchmark::State& state) {
    if (!graphics::FontMetrics::freetype()) {
        state.SkipWithError("no CJK font installed");
        return;
    }
    Environment environment;
    const Records all = records();
    const auto builder = LoadDataModel::dataModel();
    builder->DataMessageArr(all.posts, all.praises, all.replies);
    const std::vector<WFMessageBody> bodies = builder->contentDataSource;
    double height = 0;
    // Kept until the next round, as the builder keeps its last build: letting go of 1,000
    // rows at once is part of either side.
    LoadDataModel::Rows kept;
    for (auto _ : state) {
        LoadDataModel::Rows rows;
        rows.reserve(bodies.size());
        for (const auto& body : bodies) {
            rows.push_back(LoadDataModel::measuredRow(body));
            height += rows.back()->unFoldShuoHeight + rows.back()->replyHeight + rows.back()->favourHeight;
        }
        kept = std::move(rows);
    }
    benchmark::DoNotOptimize(height);
}

} // namespace

int main(int argc, char** argv) {
    ui::Application::shared().reset();
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    bench::Suite suite;
    suite.add("BM_BuildFeed1000", buildFeed1000, ms);
    suite.add("BM_MeasureSameTexts1000", measureSameTexts1000, ms);
    suite.compare("1,000 posts built / the same texts measured", "BM_BuildFeed1000",
                  "BM_MeasureSameTexts1000", 1.2);
    return suite.run(argc, argv);
}
