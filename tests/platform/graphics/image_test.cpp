/*
 * Tests image encoding, decoding and lookup by name. Helpers build the inputs: halves() paints a
 * two-colour picture through mutableData(), interlacedPng() encodes a one-colour interlaced PNG
 * with libpng straight into memory, and TempDir gives each fixture a scratch folder. Pictures are
 * round-tripped through PNG and JPEG, decoded under a pixel bound, and cropped and scaled in
 * points. Named images are looked up in a resource directory, and missing, refused or unreadable
 * names give a placeholder and a log line.
 */
#include "platform/core/Log.h"
#include "platform/graphics/Image.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <random>

namespace graphics {
namespace {

// Compares colours channel by channel within a tolerance, for lossy or averaged pixels; what
// labels a failure.
void expectNear(const Color& actual, const Color& expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << what;
}

// Left half red, right half blue.
std::shared_ptr<Image> halves(int w, int h, double scale = 1) {
    // The packed value of a 1x1 blue image is copied over columns w/2 to w-1; for w = 6 that is
    // columns 3, 4 and 5.
    auto image = Image::create(w, h, scale, Color::red());
    auto blue = Image::create(1, 1, 1, Color::blue());
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image->mutableData()[y * w + x] = blue->data()[0];
    return image;
}

// An interlaced PNG of one colour, as some encoders write them.
foundation::Data interlacedPng(int w, int h) {
    foundation::Data out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The write callback appends each chunk of encoded bytes to out, which it reaches through the
    // I/O pointer; no flush callback is given.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep bytes, png_size_t n) {
            auto* to = static_cast<foundation::Data*>(png_get_io_ptr(p));
            to->insert(to->end(), bytes, bytes + n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The returned pass count is 7 for Adam7, and each pass takes every row, so the same row is
    // written passes * h times.
    const int passes = png_set_interlace_handling(png);
    // Three bytes per RGB pixel, all 0x80, so the picture is a single uniform colour.
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3, 0x80);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

class TempDir {
public:
    // A random number and the process id name the folder, so separate runs do not share it.
    TempDir() {
        m_path = std::filesystem::temp_directory_path() /
                 ("sc-image-" + std::to_string(std::random_device{}()) + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }
    // Parent folders are made first so that names such as images/sub/icon.png can be written.
    void write(const std::string& name, const foundation::Data& bytes) const {
        std::filesystem::create_directories((m_path / name).parent_path());
        std::ofstream(m_path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path m_path;
};

// Pixel 0 is set to 0, which must decode as clear, and pixel 1 to a half-transparent red whose
// alpha must come back as 128/255.
TEST(ImageTest, PngKeepsPixelsAndAlpha) {
    auto image = halves(6, 4);
    image->mutableData()[0] = 0;          // clear
    image->mutableData()[1] = 0x80800000; // half-transparent red
    auto png = image->pngData();
    ASSERT_TRUE(png.ok()) << png.error().message;
    auto decoded = Image::decode(*png);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const auto& back = *decoded.value();
    EXPECT_EQ(back.pixelWidth(), 6);
    EXPECT_EQ(back.pixelHeight(), 4);
    EXPECT_EQ(back.pixelAt(0, 0), Color::clear());
    expectNear(back.pixelAt(1, 0), Color::red().withAlpha(128 / 255.0), 1e-9, "half alpha");
    EXPECT_EQ(back.pixelAt(2, 3), Color::red());
    EXPECT_EQ(back.pixelAt(5, 3), Color::blue());
}

// Noise compresses badly, so a higher quality must give more bytes; seed 7 makes the picture the
// same on every run.
TEST(ImageTest, JpegDecodesAndQualityChangesSize) {
    // Noise, so that the quality matters.
    auto image = Image::create(32, 32);
    std::mt19937 random(7);
    for (int i = 0; i < 32 * 32; ++i)
        image->mutableData()[i] = 0xFF000000u | (random() & 0xFFFFFF);
    auto high = image->jpegData(0.95);
    auto low = image->jpegData(0.1);
    ASSERT_TRUE(high.ok() && low.ok());
    EXPECT_GT(high->size(), low->size());

    auto solid = halves(16, 16)->jpegData(0.9);
    ASSERT_TRUE(solid.ok());
    // Decoding at scale 2 turns 16x16 pixels into an 8x8-point image, while pixelAt still takes
    // pixel positions: x = 13 is in the blue half.
    auto decoded = Image::decode(*solid, 2);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ((*decoded)->size(), (Size{8, 8}));
    expectNear((*decoded)->pixelAt(2, 8), Color::red(), 0.05, "left");
    expectNear((*decoded)->pixelAt(13, 8), Color::blue(), 0.05, "right");
}

TEST(ImageTest, BadBytesAreErrors) {
    // Empty bytes, plain text, a PNG signature cut inside its header and a JPEG start cut after
    // its marker must each fail rather than give an image.
    const foundation::Data cases[] = {
        {},
        {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'},
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1},
    };
    for (const auto& bytes : cases)
        EXPECT_FALSE(Image::decode(bytes).ok()) << bytes.size();
    EXPECT_FALSE(Image::fromFile("/nonexistent/x.png").ok());
}

// A picture of more pixels than the caller shows (a picture bomb: a small file of a huge
// picture) is decoded row by row into a whole fraction of its size.
TEST(ImageTest, LargePicturesAreDecodedWithinABound) {
    struct Case {
        const char* name;
        foundation::Data bytes;
        long long bound;
        int width, height; // 0: refused
    };
    // The PNG at 300x200 is 60000 pixels against 10000: half would be 150x100 = 15000, still over,
    // so a third gives 100x67 = 6700. The JPEG at 1600x1200 is taken at a quarter, 400x300 =
    // 120000, which is still over 100000, so pairs are averaged down to 200x150. The interlaced
    // PNG over the bound is refused rather than reduced.
    const Case cases[] = {
        {"within the bound, as it is", *halves(40, 20)->pngData(), 800, 40, 20},
        {"a PNG over the bound, a third of each side", *halves(300, 200)->pngData(), 10000, 100, 67},
        // 1/5 at least: the decoder takes 1/4, then pairs are averaged.
        {"a JPEG over the bound", *halves(1600, 1200)->jpegData(0.9), 100000, 200, 150},
        {"an interlaced PNG within the bound", interlacedPng(30, 20), 10000, 30, 20},
        {"an interlaced PNG over the bound", interlacedPng(300, 200), 10000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = Image::decodeWithin(c.bytes.data(), c.bytes.size(), c.bound);
        if (c.width == 0) {
            EXPECT_FALSE(image.ok());
            continue;
        }
        ASSERT_TRUE(image.ok()) << image.error().message;
        EXPECT_EQ((*image)->pixelWidth(), c.width);
        EXPECT_EQ((*image)->pixelHeight(), c.height);
        EXPECT_LE(static_cast<long long>(c.width) * c.height, c.bound);
        // Interlaced pictures are one colour, so the red and blue halves are not checked.
        if (std::string(c.name).find("interlaced") != std::string::npos) continue;
        expectNear((*image)->pixelAt(c.width / 4, c.height / 2), Color::red(), 0.05, "left");
        expectNear((*image)->pixelAt(c.width * 3 / 4, c.height / 2), Color::blue(), 0.05, "right");
    }
}

TEST(ImageTest, CropAndScaleWorkInPoints) {
    // Two pixels per point, so rectangles are given in points: {10, 0, 10, 10} is the right half,
    // 20 pixels wide.
    auto image = halves(40, 20, 2); // 20x10 points
    EXPECT_EQ(image->size(), (Size{20, 10}));

    auto right = image->cropped({10, 0, 10, 10});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->size(), (Size{10, 10}));
    EXPECT_EQ(right->pixelWidth(), 20);
    EXPECT_EQ(right->pixelAt(0, 0), Color::blue());
    // A rectangle running past the edge is cut to the 5x5 points that remain, and one wholly
    // outside gives nullptr.
    auto clamped = image->cropped({15, 5, 100, 100});
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->size(), (Size{5, 5}));
    EXPECT_EQ(image->cropped({30, 0, 5, 5}), nullptr);

    // The scale stays 2, so the 40x5-point result is 80 pixels wide and pixel 75 lies in the blue
    // half.
    auto scaled = image->scaledToSize({40, 5});
    EXPECT_EQ(scaled->size(), (Size{40, 5}));
    EXPECT_EQ(scaled->scale(), 2);
    expectNear(scaled->pixelAt(5, 5), Color::red(), 0.01, "scaled left");
    expectNear(scaled->pixelAt(75, 5), Color::blue(), 0.01, "scaled right");

    // stretchable returns a new image with caps and leaves the original without them.
    auto caps = image->stretchable(4, 3);
    EXPECT_TRUE(caps->hasCaps());
    EXPECT_EQ(caps->leftCapWidth(), 4);
    EXPECT_EQ(caps->topCapHeight(), 3);
    EXPECT_FALSE(image->hasCaps());
}

// Points image lookup at a scratch folder and collects log lines during each test, then restores
// the previous sink and clears the directory afterwards.
class NamedImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Image::setResourceDirectory(m_dir.path().string());
        m_previousSink = core::Log::setSink([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    void TearDown() override {
        core::Log::setSink(m_previousSink);
        Image::setResourceDirectory("");
    }
    TempDir m_dir;
    std::vector<std::string> m_lines;
    core::Log::Sink m_previousSink;
};

// Names resolve under images/: with or without an extension, through a subfolder, and as .jpg too.
// An @2x file gives scale 2, so its 8x8 pixels read as 4x4 points, and name() returns the name as
// it was asked.
TEST_F(NamedImageTest, FindsFilesByTheUsualNames) {
    m_dir.write("images/plain.png", *halves(4, 4)->pngData());
    m_dir.write("images/retina@2x.png", *halves(8, 8)->pngData());
    m_dir.write("images/photo.jpg", *halves(8, 8)->jpegData(0.8));
    m_dir.write("images/sub/icon.png", *halves(2, 2)->pngData());
    struct Case {
        std::string name;
        Size size;
        double scale;
    };
    const Case cases[] = {{"plain", {4, 4}, 1},
                          {"plain.png", {4, 4}, 1},
                          {"retina", {4, 4}, 2},
                          {"photo", {8, 8}, 1},
                          {"sub/icon", {2, 2}, 1}};
    for (const auto& c : cases) {
        auto image = Image::named(c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_FALSE(image->isPlaceholder()) << c.name;
        EXPECT_EQ(image->size(), c.size) << c.name;
        EXPECT_EQ(image->scale(), c.scale) << c.name;
        EXPECT_EQ(image->name(), c.name);
    }
    // Repeated lookups of one name return the same shared object.
    EXPECT_EQ(Image::named("plain"), Image::named("plain")); // cached
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(NamedImageTest, MissingOrRefusedNamesGiveAPlaceholderLoggedOnce) {
    m_dir.write("secret.png", *halves(4, 4)->pngData()); // outside images/
    // A name that climbs out with .. or is absolute is refused, even though secret.png exists in
    // the resource root.
    for (const std::string name : {"no_such_image", "../secret", "/etc/passwd"}) {
        auto first = Image::named(name);
        auto second = Image::named(name);
        EXPECT_TRUE(first->isPlaceholder()) << name;
        EXPECT_EQ(first->size(), (Size{40, 40})) << name;
        EXPECT_EQ(first, second);
        // A light background, drawn the same way every time.
        const Color corner = first->pixelAt(first->pixelWidth() / 2, 4);
        EXPECT_GT(corner.r, 0.85) << name;
        EXPECT_EQ(corner.a, 1) << name;
    }
    // Each name is looked up twice yet logged once, so three names give three lines.
    ASSERT_EQ(m_lines.size(), 3u);
    EXPECT_EQ(m_lines[0], "image not found: no_such_image");
    EXPECT_EQ(m_lines[1], "image name refused: ../secret");
}

TEST_F(NamedImageTest, UnreadableFileIsLoggedWithItsReason) {
    m_dir.write("images/broken.png", foundation::Data{'n', 'o', 't', ' ', 'p', 'n', 'g', '!', '!'});
    EXPECT_TRUE(Image::named("broken")->isPlaceholder());
    ASSERT_EQ(m_lines.size(), 1u);
    // rfind at position 0 checks that the line starts with the name, and the decoder's reason
    // follows it.
    EXPECT_EQ(m_lines[0].rfind("image not readable: broken", 0), 0u) << m_lines[0];
}

} // namespace
} // namespace graphics
