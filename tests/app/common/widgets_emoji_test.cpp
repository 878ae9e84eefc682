#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/graphics/Image.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The chat puts keys on the wire and texts on screen, swapping whole strings either way,
// so the shipped archive must read back and no key or text may hide inside another.
TEST(EmojiData, ArchiveOfBracketedKeysToTexts) {
    std::ifstream in(graphics::Image::resourceDirectory() + "/Emoji.data", std::ios::binary);
    ASSERT_TRUE(in) << graphics::Image::resourceDirectory();
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto root = foundation::KeyedArchive::unarchive(bytes);
    ASSERT_TRUE(root) << root.error().message;
    ASSERT_TRUE(root->isDictionary());
    const auto& emoticons = root->dict();
    EXPECT_GE(emoticons.size(), 30u);

    std::size_t twoUnits = 0;
    for (const auto& [key, value] : emoticons) {
        ASSERT_TRUE(value.isText()) << key;
        EXPECT_TRUE(key.size() > 2 && key.front() == '[' && key.back() == ']') << key;
        if (utf16Length(value.text()) == 2) ++twoUnits;
        for (const auto& [otherKey, otherValue] : emoticons) {
            if (otherKey == key) continue;
            EXPECT_EQ(otherKey.find(key), std::string::npos) << key << " in " << otherKey;
            EXPECT_EQ(otherValue.text().find(value.text()), std::string::npos) << key << " in " << otherKey;
        }
    }
    EXPECT_GE(twoUnits, 30u);
    EXPECT_LT(twoUnits, emoticons.size());
}

} // namespace
