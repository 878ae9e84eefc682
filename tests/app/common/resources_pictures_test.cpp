#include "cmake/build_paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names in the sources that look like pictures but are no resource: file names given to an
// upload, and the marker of the own head picture in a message (the cell draws the session's).
const std::set<std::string> kNotResources = {"file.png", "upload.jpg", "upload.png",
                                             "ic_head_portrait_example.png"};

// Every picture name written out in the app's sources, with the first file that names it:
// literals ending in ".png" or ".jpg", and the literal given to Image::named. Names built with
// a format ("%d") are left to the screens' own tests.
std::map<std::string, std::string> pictureNamesInSources(const fs::path& root) {
    const std::regex picture(R"re("([^"%\s<>]+\.(?:png|jpg))")re");
    const std::regex named(R"re(Image::named\("([^"%]+)")re");
    std::map<std::string, std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root / "app")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (const auto* re : {&picture, &named})
            for (std::sregex_iterator it(source.begin(), source.end(), *re), end; it != end; ++it)
                names.emplace((*it)[1].str(), fs::relative(entry.path(), root).string());
    }
    return names;
}

// The candidates Image::named tries, in its order.
bool resolves(const fs::path& images, const std::string& name) {
    for (const auto& candidate : {name, name + ".png", name + "@2x.png", name + ".jpg"})
        if (fs::is_regular_file(images / candidate)) return true;
    return false;
}

} // namespace

TEST(ResourcePictures, EveryPictureTheSourcesNameIsInResources) {
    const fs::path root = SC_SOURCE_DIR;
    const auto names = pictureNamesInSources(root);
    ASSERT_FALSE(names.empty());
    // A missing picture draws as a grey box with its name written in it.
    for (const auto& [name, file] : names) {
        if (kNotResources.count(name) || name.ends_with("/")) continue;
        EXPECT_TRUE(resolves(root / "resources" / "images", name)) << name << " (named in " << file << ")";
    }
}
