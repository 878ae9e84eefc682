/*
 * Tests the key-value preferences store that the standard instance keeps in a file under the data
 * root. Values go in through setObject, which returns false when a value cannot be stored or the
 * file cannot be written. Typed readers convert what is held, and removeObject or storing an empty
 * Value drops a key. Each test checks what reached disk by opening a second UserDefaults on the
 * same file. SetUp points the data root at a fresh temporary directory before resetting the shared
 * instance, and TearDown resets it and clears the root, so no test sees another's values.
 */
#include "platform/core/Log.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using foundation::Data;
using foundation::FileManager;
using foundation::Paths;
using foundation::UserDefaults;
using foundation::Value;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::setDataRoot(root.path());
        UserDefaults::resetStandard();
    }
    void TearDown() override {
        UserDefaults::resetStandard();
        Paths::setDataRoot("");
    }
    // The path of the standard instance's file under the current data root; tests read it,
    // overwrite it or block it directly.
    std::string file() const { return Paths::preferencesDirectory() + "/" + UserDefaults::kFileName; }

    // Held as a member so the directory lives for the whole test; SetUp makes it the data root.
    foundation::TemporaryDirectory root;
};

TEST_F(UserDefaultsTest, WritesAreSeenAtOnceAndByANewInstance) {
    // An archived object stored as raw bytes, so the reopened instance must hand back the same
    // blob unchanged.
    const Data lastLogin = *foundation::KeyedArchive::archive(Value::object({{"account", "13800000000"}}));
    auto& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.path(), file());
    ASSERT_TRUE(defaults.setObject("oldVersion", "2.1"));
    ASSERT_TRUE(defaults.setObject("unReadBlogCount", 3));
    ASSERT_TRUE(defaults.setObject("heartbeat", 1.7e9));
    ASSERT_TRUE(defaults.setObject("lastLogin", lastLogin));
    // A key shaped like a path with a scheme and a nested object value must both survive the file
    // as given.
    ASSERT_TRUE(defaults.setObject("dr://Documents/a.png", Value::object({{"on", true}})));
    EXPECT_EQ(defaults.stringForKey("oldVersion"), "2.1");
    EXPECT_EQ(defaults.integerForKey("unReadBlogCount"), 3);

    ASSERT_TRUE(defaults.removeObject("heartbeat"));
    ASSERT_TRUE(defaults.setObject("unReadBlogCount", Value())); // storing nothing removes

    // A second instance sees only what is on disk, so these reads prove that each set and each
    // removal reached the file.
    UserDefaults reopened(file());
    EXPECT_EQ(reopened.stringForKey("oldVersion"), "2.1");
    EXPECT_EQ(reopened.dataForKey("lastLogin"), lastLogin);
    EXPECT_EQ(reopened.objectForKey("dr://Documents/a.png"), Value::object({{"on", true}}));
    EXPECT_TRUE(reopened.objectForKey("heartbeat").isNothing());
    EXPECT_TRUE(reopened.objectForKey("unReadBlogCount").isNothing());

    // Only the user may read the file: it holds the remembered log-in.
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // Masking with 0777 keeps only the permission bits and drops the file-type bits that st_mode
    // also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The same value again writes nothing; after a write that failed it is written.
TEST_F(UserDefaultsTest, StoringTheHeldValueAgainWritesOnlyWhatTheFileLacks) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setObject("lastLogin", "record"));
    // A file changed behind the defaults' back shows whether the next store wrote it.
    ASSERT_TRUE(FileManager::writeFileAtomically(file(), std::string_view("untouched")));
    ASSERT_TRUE(d.setObject("lastLogin", "record"));
    EXPECT_EQ(FileManager::readFile(file()).value(), Data({'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd'}));

    // A directory where the file goes makes the write fail; once it is gone, the same value
    // is written.
    ASSERT_TRUE(FileManager::remove(file()));
    ASSERT_TRUE(FileManager::createDirectories(file() + "/blocked"));
    // With a directory at the file's path the atomic write cannot replace it, so the store reports
    // false and the new value must not count as already written.
    EXPECT_FALSE(d.setObject("lastLogin", "other"));
    ASSERT_TRUE(FileManager::remove(file()));
    // Once the blocking directory is gone, storing the same value again must write it, and a fresh
    // instance then reads it back.
    ASSERT_TRUE(d.setObject("lastLogin", "other"));
    EXPECT_EQ(UserDefaults(file()).stringForKey("lastLogin"), "other");
}

// The readers follow loose conversions: "12abc" reads as integer 12 and as true, "YES" as true but
// integer 0, a number as its decimal text, and data or a missing key give empty text, 0 and false.
TEST_F(UserDefaultsTest, TypedReadersConvertLikeThePlatform) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setObject("text", "12abc"));
    ASSERT_TRUE(d.setObject("yes", "YES"));
    ASSERT_TRUE(d.setObject("number", 42));
    ASSERT_TRUE(d.setObject("data", Data{1, 2}));
    const struct {
        const char* key;
        std::string text;
        std::int64_t integer;
        bool flag;
        Data data;
    } cases[] = {
        {"text", "12abc", 12, true, {}}, {"yes", "YES", 0, true, {}},  {"number", "42", 42, true, {}},
        {"data", "", 0, false, {1, 2}},  {"absent", "", 0, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.stringForKey(c.key), c.text) << c.key;
        EXPECT_EQ(d.integerForKey(c.key), c.integer) << c.key;
        EXPECT_EQ(d.boolForKey(c.key), c.flag) << c.key;
        EXPECT_EQ(d.dataForKey(c.key), c.data) << c.key;
    }
}

TEST_F(UserDefaultsTest, UnwritableValuesAndDamagedFilesLoseNothingElse) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setObject("kept", "yes"));
    // A property list cannot hold null: refused, and not half-stored in memory.
    EXPECT_FALSE(d.setObject("bad", Value::array({Value::null()})));
    // The refused value is not held in memory either, and the earlier key is still in the file.
    EXPECT_TRUE(d.objectForKey("bad").isNothing());
    EXPECT_EQ(UserDefaults(file()).stringForKey("kept"), "yes");

    // A damaged file reads as empty and is replaced whole by the next write.
    ASSERT_TRUE(FileManager::writeFileAtomically(file(), std::string_view("<plist><dict><key>")));
    // Resetting makes the next standard() load the damaged file; the sink is swapped in only
    // around that call, so only the load's message is caught, and it is restored before any
    // assertion can end the test early.
    UserDefaults::resetStandard();
    std::vector<std::string> logged;
    auto previous = core::Log::setSink([&](std::string_view line) { logged.emplace_back(line); });
    auto& fresh = UserDefaults::standard();
    core::Log::setSink(previous);
    ASSERT_EQ(logged.size(), 1u);
    // The logged line must name the damaged file's path.
    EXPECT_NE(logged[0].find(file()), std::string::npos) << logged[0];
    // Nothing of the damaged contents survives, and the next write replaces the file whole so that
    // a new instance can read it.
    EXPECT_TRUE(fresh.objectForKey("kept").isNothing());
    ASSERT_TRUE(fresh.setObject("again", 1));
    EXPECT_EQ(UserDefaults(file()).integerForKey("again"), 1);
}

// standard() follows the current data root: a new root means that root's file, and going back
// finds the first value again.
TEST_F(UserDefaultsTest, StandardFollowsTheDataRoot) {
    ASSERT_TRUE(UserDefaults::standard().setObject("where", "first"));
    foundation::TemporaryDirectory other;
    Paths::setDataRoot(other.path());
    EXPECT_TRUE(UserDefaults::standard().objectForKey("where").isNothing());
    ASSERT_TRUE(UserDefaults::standard().setObject("where", "second"));
    Paths::setDataRoot(root.path());
    EXPECT_EQ(UserDefaults::standard().stringForKey("where"), "first");
}

} // namespace
