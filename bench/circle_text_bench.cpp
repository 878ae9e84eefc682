// Measuring the circle's rich text: 1,000 posts, each with its text, its praise line and five
// comments, made into layout data and measured as the feed does (the unfolded post text, the
// praise line, the comment block and the picture grid), beside its floor: one glyph-advance
// look-up per character of the same texts, with the same FreeType metrics. A second pair
// compares the layout alone with the same floor. The runs end with the ratios.
#include "Suite.h"
#include "circle/ILRegularExpressionManager.h"
#include "circle/WFTextView.h"
#include "circle/YMTextData.h"
#include "common/environment/AppEnvironment.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <unicode/utf8.h>
#include <vector>

using namespace school;

namespace {

constexpr int kPosts = 1000;
constexpr int kComments = 5;
constexpr float kScreen = 320;

// Posts as a school's circle has them: mostly Chinese, a few emoticons, now and then a
// number or a link, praisers with short names, short comments and some answers. The same
// posts on every run.
std::vector<WFMessageBody> posts() {
    const char* words[] = {"今天", "学校", "运动会", "同学们", "老师", "家长会", "作业", "通知", "明天",
                           "下午", "比赛", "，",     "。",     "！",   "大家",   "注意", "安全", "谢谢"};
    const char* names[] = {"王老师", "李明", "张伟妈妈", "刘芳", "陈", "Amy", "杨洋爸爸", "赵磊"};
    std::vector<WFMessageBody> out;
    std::uint32_t seed = 20150901;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    const auto sentence = [&](int words_) {
        std::string s;
        for (int i = 0; i < words_; ++i) {
            const auto r = next();
            if (r % 23 == 0)
                s += "[em:" + std::to_string(r / 23 % 50 + 1) + ":]";
            else
                s += words[r % 18];
        }
        return s;
    };
    for (int p = 0; p < kPosts; ++p) {
        WFMessageBody body;
        body.posterContent = sentence(static_cast<int>(5 + next() % 40));
        if (p % 10 == 3) body.posterContent += "电话13812345678";
        if (p % 10 == 7) body.posterContent += "见http://www.school.cn/notice?id=" + std::to_string(p);
        const int praisers = static_cast<int>(next() % 8);
        for (int i = 0; i < praisers; ++i) {
            body.posterFavour->push_back(names[(p + i) % 8]);
            body.favourUidArray->push_back(std::to_string(100 + i));
        }
        for (int c = 0; c < kComments; ++c) {
            body.posterReplies->push_back({names[(p + c) % 8], std::to_string(200 + c), std::to_string(c),
                                           c % 3 == 2 ? names[(p + c + 1) % 8] : "",
                                           sentence(static_cast<int>(2 + next() % 12))});
            body.repliesUidArray->push_back(std::to_string(200 + c));
        }
        for (std::uint32_t i = 0, n = next() % 10; i < n; ++i)
            body.posterPostImage->push_back("key-" + std::to_string(i));
        out.push_back(std::move(body));
    }
    return out;
}

// The texts the layout data measures, as written: post texts, praise lines, comment lines.
std::vector<std::string> textsOf(const std::vector<WFMessageBody>& all) {
    std::vector<std::string> texts;
    for (const auto& body : all) {
        texts.push_back(body.posterContent);
        std::string praise;
        for (const auto& name : *body.posterFavour)
            praise += (praise.empty() ? "" : "、") + name;
        texts.push_back(praise);
        for (const auto& reply : *body.posterReplies)
            texts.push_back(YMTextData::commentLine(reply));
    }
    return texts;
}

struct Environment {
    Environment() {
        AppEnvironment::Options options;
        options.fontMetrics = graphics::FontMetrics::freetype();
        options.logSink = core::Log::discard();
        env = std::make_unique<AppEnvironment>(std::move(options));
    }
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    std::unique_ptr<AppEnvironment> env;
};

void measurePosts1000(benchmark::State& state) {
    if (!graphics::FontMetrics::freetype()) {
        state.SkipWithError("no CJK font installed");
        return;
    }
    Environment environment;
    const auto all = posts();
    double height = 0;
    for (auto _ : state) {
        for (const auto& body : all) {
            auto data = YMTextData::create();
            data->setMessageBody(body);
            data->unFoldShuoHeight = data->calculateShuoshuoHeightWithWidth(kScreen, true);
            data->favourHeight = data->calculateFavourHeightWithWidth(kScreen);
            data->replyHeight = data->calculateReplyHeightWithWidth(kScreen);
            height += data->unFoldShuoHeight + data->favourHeight + data->replyHeight + data->showImageHeight;
        }
    }
    benchmark::DoNotOptimize(height);
    state.counters["texts"] = double(textsOf(all).size());
}

// The layout alone: the same texts, already in their shown form, laid out at their widths.
void layoutPosts1000(benchmark::State& state) {
    if (!graphics::FontMetrics::freetype()) {
        state.SkipWithError("no CJK font installed");
        return;
    }
    Environment environment;
    std::vector<EmotionText> shown;
    for (const auto& text : textsOf(posts()))
        shown.push_back(ILRegularExpressionManager::emotionText(text));
    int lines = 0;
    for (auto _ : state)
        for (const auto& text : shown)
            lines += WFTextView::measure(text, 225, false).lines;
    benchmark::DoNotOptimize(lines);
}

void glyphAdvances1000(benchmark::State& state) {
    const auto metrics = graphics::FontMetrics::freetype();
    if (!metrics) {
        state.SkipWithError("no CJK font installed");
        return;
    }
    const auto texts = textsOf(posts());
    const graphics::Font font = graphics::Font::named("PingFangSC-Light", 14);
    double width = 0;
    for (auto _ : state)
        for (const auto& text : texts) {
            const char* s = text.data();
            const auto n = static_cast<int32_t>(text.size());
            for (int32_t i = 0; i < n;) {
                UChar32 c;
                U8_NEXT(s, i, n, c);
                width += metrics->advance(static_cast<char32_t>(c < 0 ? 0xFFFD : c), font);
            }
        }
    benchmark::DoNotOptimize(width);
}

} // namespace

int main(int argc, char** argv) {
    ui::Application::shared().reset();
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    bench::Suite suite;
    suite.add("BM_MeasurePosts1000", measurePosts1000, ms);
    suite.add("BM_LayoutPosts1000", layoutPosts1000, ms);
    suite.add("BM_GlyphAdvances1000", glyphAdvances1000, ms);
    suite.compare("1,000 posts measured / glyph advances", "BM_MeasurePosts1000", "BM_GlyphAdvances1000", 2);
    suite.compare("1,000 posts laid out / glyph advances", "BM_LayoutPosts1000", "BM_GlyphAdvances1000");
    return suite.run(argc, argv);
}
