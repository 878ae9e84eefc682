// The activation codes' pictures in the data folder: one for each valid code, owner-only, each
// read back as the text a scan of it gives.

#include "StandinTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/media/BarcodeReader.h"
#include "standin/CodePictures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace standin::test {
namespace {

// Every file in the code-picture folder must be readable only by its owner and must scan to
// exactly one code. The collected scan texts must then match the expected set.
TEST(StandinCodePictures, EachValidCodeIsAPictureOfItsScanText) {
    RunningStandin s;
    ASSERT_TRUE(s.start());
    const std::string folder = CodePictures::folder(s.service.store());
    std::map<std::string, std::string> read;
    media::BarcodeReader reader;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        // Masking with 0777 keeps only the permission bits, so 0600 means read and write for the
        // owner and nothing for others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
        auto picture = graphics::Image::fromFile(entry.path().string());
        ASSERT_TRUE(picture) << entry.path();
        const auto results = reader.read(**picture);
        // Exactly one code per picture; zero or several would make the scan text ambiguous.
        ASSERT_EQ(results.size(), 1u) << entry.path();
        // Keyed by file name. A result without text becomes "", so the map comparison below
        // reports it instead of crashing.
        read[entry.path().filename().string()] = results.front().text.value_or("");
    }
    // The withdrawn YBXX967U4FAV has none.
    EXPECT_EQ(read, (std::map<std::string, std::string>{{"EC5KGRB4646W.png", "1:EC5KGRB4646W"},
                                                        {"3Z7CTYTPJ738.png", "1:3Z7CTYTPJ738"},
                                                        {"D58PZVSSMMUF.png", "1:D58PZVSSMMUF"},
                                                        {"K9RW2HQ7TNXE.png", "4:K9RW2HQ7TNXE"},
                                                        {"M4TJ8ZC2PWQA.png", "4:M4TJ8ZC2PWQA"},
                                                        {"S7YU2NQ4XKRD.png", "4:S7YU2NQ4XKRD"},
                                                        {"T3HW9PMC5VLA.png", "2:T3HW9PMC5VLA"}}));
}

} // namespace
} // namespace standin::test
