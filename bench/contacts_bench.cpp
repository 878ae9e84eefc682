// The contacts list's refresh of 5,000 friends (index letters, letter groups, the records
// placed in them: what the list recomputes each time the friend list loads) beside its
// floor: an ICU collator of the locale zh sorting the same 5,000 names. The run ends with
// the ratio of the two.
#include "Suite.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/contactsView.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

constexpr int kFriends = 5000;

// Nicks as a school's lists have them: mostly two or three Chinese characters, some Latin,
// some with digits or punctuation, some repeated. The same names on every run.
std::vector<std::string> names() {
    const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                              "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
    const char* given[] = {"小明", "丽", "伟", "芳", "娜", "秀英", "敏", "静", "磊", "洋",
                           "艳",   "勇", "军", "杰", "娟", "涛",   "超", "明", "霞", "平"};
    const char* latin[] = {"Tom", "amy", "LUCY", "Ben", "kate", "Jack"};
    std::vector<std::string> out;
    std::uint32_t seed = 20160501;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < kFriends; ++i) {
        const auto r = next() >> 8;
        if (r % 20 == 0)
            out.push_back(std::string(latin[r / 20 % 6]) + (r % 3 == 0 ? "" : std::to_string(r % 97)));
        else if (r % 20 == 1)
            out.push_back(std::to_string(r % 9) + "班" + given[r / 20 % 20]);
        else
            out.push_back(std::string(surnames[r / 20 % 20]) + given[r / 400 % 20] +
                          (r % 5 == 0 ? "（家长）" : ""));
    }
    return out;
}

// Index letters, letter groups and the placed records of the session's 5,000 friends.
void contactsRefresh5000(benchmark::State& state) {
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    AppEnvironment env;
    auto user = Util::getCurrentUserInfo();
    user->identity().utype = 4;
    Value records{foundation::Array{}};
    Value nicks{foundation::Array{}};
    const auto all = names();
    for (std::size_t i = 0; i < all.size(); ++i) {
        records.append(
            Value::object({{"uid", static_cast<std::int64_t>(10000 + i)}, {"nick", all[i]}, {"utype", 4}}));
        nicks.append(all[i]);
    }
    user->contacts().allFriendListArray = records;
    auto list = school::contactsView::create();
    for (auto _ : state) {
        list->setNamesArray(nicks);
        benchmark::DoNotOptimize(user->formatFriendListArray().size());
    }
    state.counters["sections"] = double(list->indexArray().size());
}

// The same names sorted by the zh collator (pinyin order), compared as UTF-8.
void icuCollatorSortZh5000(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("zh"), status));
    if (U_FAILURE(status)) {
        state.SkipWithError("no zh collator");
        return;
    }
    const auto all = names();
    for (auto _ : state) {
        auto sorted = all;
        std::sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
            UErrorCode s = U_ZERO_ERROR;
            return collator->compareUTF8(a, b, s) == UCOL_LESS;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
}

} // namespace

int main(int argc, char** argv) {
    ui::Application::shared().reset();
    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    bench::Suite suite;
    suite.add("BM_ContactsRefresh5000", contactsRefresh5000, ms);
    suite.add("BM_IcuCollatorSortZh5000", icuCollatorSortZh5000, ms);
    suite.compare("contacts refresh / zh collator sort", "BM_ContactsRefresh5000",
                  "BM_IcuCollatorSortZh5000");
    return suite.run(argc, argv);
}
