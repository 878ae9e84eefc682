#include "platform/core/Current.h"
#include "platform/core/Result.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Setting {
    std::string name = "default";
};

TEST(Current, ScopesReplaceTheInstanceNewestFirstAndPutTheOldOneBack) {
    using CurrentSetting = core::Current<Setting>;
    Setting& fallback = CurrentSetting::get();
    EXPECT_EQ(fallback.name, "default");
    Setting outer{"outer"};
    Setting inner{"inner"};
    {
        CurrentSetting::Scope a(outer);
        EXPECT_EQ(&CurrentSetting::get(), &outer);
        {
            CurrentSetting::Scope b(inner);
            EXPECT_EQ(&CurrentSetting::get(), &inner);
        }
        EXPECT_EQ(&CurrentSetting::get(), &outer);
    }
    EXPECT_EQ(&CurrentSetting::get(), &fallback);
}

core::Result<int> parsed(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return core::makeError("not a number: " + text, 7);
    return std::stoi(text);
}

core::Status positive(int n) {
    if (n <= 0) return core::makeError("not positive");
    return {};
}

// Each step's error leaves the function as its own result.
core::Result<int> sumOfPositives(const std::string& a, const std::string& b) {
    const int x = TRY(parsed(a));
    TRY(positive(x));
    const int y = TRY(parsed(b));
    TRY(positive(y));
    return x + y;
}

TEST(Try, GivesTheValueOrReturnsTheFirstError) {
    const struct {
        const char* a;
        const char* b;
        int sum;
        const char* error;
    } cases[] = {
        {"2", "40", 42, nullptr},
        {"x", "40", 0, "not a number: x"},
        {"0", "40", 0, "not positive"},
        {"2", "", 0, "not a number: "},
    };
    for (const auto& c : cases) {
        const auto result = sumOfPositives(c.a, c.b);
        if (!c.error) {
            ASSERT_TRUE(result) << c.a;
            EXPECT_EQ(*result, c.sum);
            continue;
        }
        ASSERT_FALSE(result) << c.a;
        EXPECT_EQ(result.error().message, c.error);
    }
    EXPECT_EQ(sumOfPositives("x", "1").error().code, 7) << "the error as it came";
}

} // namespace
