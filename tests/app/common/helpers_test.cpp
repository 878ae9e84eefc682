#include "common/widgets/GraphicsHelpers.h"
#include "common/widgets/JQObject.h"
#include "common/widgets/TextHelpers.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Image.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

using namespace school;

namespace {

using foundation::Value;
using graphics::Color;
using graphics::Image;

TEST(NumberWithString, TextsAndNumbersAsThirtyTwoBitIds) {
    const struct {
        Value in;
        int out;
    } cases[] = {
        {Value("12a"), 12},
        {Value(" -7"), -7},
        {Value("+15"), 15},
        {Value("abc"), 0},
        {Value(""), 0},
        {Value(), 0},
        {Value::null(), 0},
        {Value("99999999999"), INT_MAX},
        {Value("-99999999999"), INT_MIN},
        {Value(1002), 1002},
        {Value(3.9), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberWithString(c.in), c.out) << c.in.describe();
}

TEST(GetByteCount, NonZeroBytesOfUtf16) {
    const struct {
        const char* text;
        std::size_t count;
    } cases[] = {
        {"ab", 2}, {"李雷", 4}, {"", 0},
        {"一", 1}, {"a一b", 3}, {"😀", 3}, // D83D DE00: the low surrogate has a zero byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(getByteCount(c.text), c.count) << c.text;
}

TEST(DocumentPathWith, OneComponentInsideTheDocuments) {
    foundation::TemporaryDirectory dir;
    foundation::Paths::setDataRoot(dir.path());
    const std::string docs = foundation::Paths::documentsDirectory();
    EXPECT_EQ(documentPathWith(Value(5)), docs + "/5");
    EXPECT_EQ(documentPathWith(Value("1462060800.wav")), docs + "/1462060800.wav");
    for (const Value& refused : {Value("../x.amr"), Value("a/b.amr"), Value(".."), Value(""), Value()})
        EXPECT_EQ(documentPathWith(refused), "") << refused.describe();
    foundation::Paths::setDataRoot("");
}

TEST(ImageHelpersTest, PlainColourAndStretchedScaling) {
    auto plain = ImageHelpers::imageWithColor(Color::rgb(255, 0, 0), {30, 20});
    EXPECT_EQ(plain->size(), (graphics::Size{30, 20}));
    EXPECT_EQ(plain->scale(), 1.0);
    EXPECT_EQ(plain->pixelAt(29, 19), Color::rgb(255, 0, 0));

    // A 100 x 50 picture at scale 2, left half red, right half blue, scaled to 40 x 40:
    // distorted, not cropped, so both halves are still there.
    auto source = Image::create(200, 100, 2.0, Color::rgb(255, 0, 0));
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            source->mutableData()[y * 200 + x] = 0xFF0000FF;
    auto scaled = ImageHelpers::scaleToSize(*source, {40, 40});
    EXPECT_EQ(scaled->size(), (graphics::Size{40, 40}));
    EXPECT_EQ(scaled->scale(), 1.0);
    EXPECT_EQ(scaled->pixelAt(5, 20), Color::rgb(255, 0, 0));
    EXPECT_EQ(scaled->pixelAt(35, 20), Color::rgb(0, 0, 255));
}

TEST(ImageHelpersTest, PostLowersTheQualityUntilTheDataFits) {
    auto small = ImageHelpers::imageWithColor(Color::gray(), {50, 50});
    const auto data = ImageHelpers::post(*small);
    ASSERT_FALSE(data.empty());
    EXPECT_LE(data.size(), ImageHelpers::kPostLimit);
    EXPECT_EQ(data, small->jpegData(0.9).valueOr({})) << "a small picture stays at 0.9";
}

TEST(ImageHelpersTest, PostStepsTheQualityDownUntilTheDataFits) {
    // Noise, which JPEG cannot shrink much: above the limit at 0.9 and at 0.75.
    constexpr int kSide = 2100;
    auto noise = Image::create(kSide, kSide, 1.0, Color::gray());
    std::uint32_t seed = 12345;
    std::uint32_t* pixels = noise->mutableData();
    for (int i = 0; i < kSide * kSide; ++i) {
        seed = seed * 1664525u + 1013904223u;
        pixels[i] = 0xFF000000u | (seed >> 8);
    }
    ASSERT_GT(noise->jpegData(0.75).valueOr({}).size(), ImageHelpers::kPostLimit) << "needs several steps";

    const auto data = ImageHelpers::post(*noise);
    ASSERT_FALSE(data.empty());
    EXPECT_LE(data.size(), ImageHelpers::kPostLimit);
    // The first quality of 0.9, 0.75, 0.6 ... at which the picture fits.
    int quality = 90;
    while (noise->jpegData(quality / 100.0).valueOr({}).size() > ImageHelpers::kPostLimit)
        quality -= 15;
    EXPECT_LT(quality, 75);
    EXPECT_EQ(data, noise->jpegData(quality / 100.0).valueOr({})) << "quality " << quality;
}

TEST(ImageHelpersTest, StretchCapsFromTheNamedPicture) {
    auto image = ImageHelpers::strethImageWith("no-such-picture"); // a 40 x 40 placeholder
    EXPECT_EQ(image->leftCapWidth(), std::floor(image->size().width / 2));
    EXPECT_EQ(image->topCapHeight(), std::floor(image->size().height * 3 / 4));
}

TEST(FontAndColour, PixelSizesAndHexTexts) {
    EXPECT_EQ(fontSizeOfPXValue(28).size, 15);
    EXPECT_EQ(fontSizeOfPXValue(28).name, graphics::Font::systemFont(15).name);

    EXPECT_EQ(colorWithHex("#1a2B3c"), Color::rgb(0x1a, 0x2b, 0x3c));
    EXPECT_EQ(colorWithHex("x000000"), Color::rgb(0, 0, 0))
        << "the first character is skipped whatever it is";
    EXPECT_EQ(colorWithHex("#ffffff", 0.5), Color::rgb(255, 255, 255, 0.5));
    for (const char* bad : {"", "#fff", "#12345", "#gg0000", "#-10000"})
        EXPECT_FALSE(colorWithHex(bad)) << bad;
}

// A record of the apps grid: its own fields only, not the base's userinfo.
class AppItem : public JQObject {
public:
    Value appId;
    Value title;

protected:
    std::vector<std::pair<std::string, Value>> ownFields() const override {
        return {{"_appId", appId}, {"_title", title}};
    }
};

TEST(JQObjectTest, OwnFieldsWithValues) {
    AppItem item;
    item.userinfo = Value::object({{"k", 1}});
    item.appId = Value(7);
    EXPECT_EQ(item.toDict(), Value::object({{"_appId", 7}})) << "absent values and base fields are left out";

    JQObject plain;
    EXPECT_TRUE(plain.toDict().empty());
    plain.userinfo = Value("x");
    EXPECT_EQ(plain.toDict(), Value::object({{"_userinfo", "x"}}));
}

} // namespace
