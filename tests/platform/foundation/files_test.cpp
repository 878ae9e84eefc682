/*
 * Checks the file helpers: FileManager's atomic write, reads, directory creation, moves and
 * removal; TemporaryDirectory, which makes a fresh directory and removes it with its content; and
 * Paths, which places the app's directories under a data root. Atomic writes are checked for the
 * exact mode asked for, no leftover temporary file, and an intact old file when a write fails
 * partway. Paths tests set the root through setDataRoot or through the HOME and XDG_DATA_HOME
 * variables, which ScopedEnv sets for one scope and then restores.
 */
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using foundation::FileManager;
using foundation::Paths;
using foundation::TemporaryDirectory;

// Lists a directory's names; if it cannot be read the expectation fails and an empty list comes
// back.
std::vector<std::string> listing(const std::string& dir) {
    auto names = FileManager::contentsOfDirectory(dir);
    EXPECT_TRUE(names) << dir;
    return names ? *names : std::vector<std::string>{};
}

// Masks to the permission bits, set-id and sticky included, so the result compares directly with
// the mode asked for.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(FileManager, AtomicWriteCreatesAndReplacesWithExactMode) {
    TemporaryDirectory tmp;
    const std::string path = tmp.file("a.plist");
    // A cache's write skips only the flush: the same file, mode and clean folder.
    for (auto durability : {FileManager::Durability::Synced, FileManager::Durability::Unsynced})
        for (mode_t mode : {mode_t(0600), mode_t(0644), mode_t(0640)}) {
            // The content differs for each mode and durability, so each write must replace the one
            // before.
            const std::string content =
                "content " + std::to_string(mode) + std::to_string(static_cast<int>(durability));
            ASSERT_TRUE(FileManager::writeFileAtomically(path, content, mode, durability));
            EXPECT_EQ(FileManager::readTextFile(path).valueOr(""), content);
            // The mode must come out as asked both on creation and on replacement.
            EXPECT_EQ(modeOf(path), mode);
        }
    // No temporary file is left beside the target.
    EXPECT_EQ(listing(tmp.path()), std::vector<std::string>{"a.plist"});
}

// Each setup makes the next write fail at a different step; the old content must survive
// and no temporary file may be left.
TEST(FileManager, FailedAtomicWriteLeavesOldFileWhole) {
    TemporaryDirectory tmp;
    const std::string old = "the old content, whole";
    // 64 KiB, far past the 4096-byte limit set below.
    const std::string big(64 * 1024, 'n');

    {
        SCOPED_TRACE("the write runs out of space");
        const std::string path = tmp.file("full.txt");
        ASSERT_TRUE(FileManager::writeFileAtomically(path, old));
        // A file size limit stands in for a full disk, even for root.
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // A write past the file size limit raises SIGXFSZ, which by default ends the process;
        // ignored, it lets the write fail with an error instead.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // Only this write runs under the small limit; limit and handler are restored right after,
        // before anything else writes.
        auto status = FileManager::writeFileAtomically(path, big);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(status);
        // The old content must still read back whole.
        EXPECT_EQ(FileManager::readTextFile(path).valueOr(""), old);
    }
    {
        SCOPED_TRACE("the target is a directory");
        const std::string dir = tmp.file("dir.plist");
        ASSERT_TRUE(FileManager::createDirectories(dir));
        ASSERT_TRUE(FileManager::writeFileAtomically(dir + "/inside", old));
        // A file cannot replace a directory: the write fails, the error names the path, and the
        // directory's content stays.
        auto status = FileManager::writeFileAtomically(dir, big);
        ASSERT_FALSE(status);
        EXPECT_NE(status.error().message.find(dir), std::string::npos);
        EXPECT_EQ(FileManager::readTextFile(dir + "/inside").valueOr(""), old);
    }
    // Root is not held back by directory permissions, so this case runs only for other users.
    if (::geteuid() != 0) {
        SCOPED_TRACE("the directory is not writable");
        const std::string dir = tmp.file("locked");
        ASSERT_TRUE(FileManager::createDirectories(dir));
        ASSERT_TRUE(FileManager::writeFileAtomically(dir + "/f", old));
        ::chmod(dir.c_str(), 0500);
        // With the directory at mode 0500 the replace must fail, and no new entry may appear
        // beside f.
        EXPECT_FALSE(FileManager::writeFileAtomically(dir + "/f", big));
        ::chmod(dir.c_str(), 0700);
        // Write permission is given back first, so the reads below and the removal of the
        // temporary directory work.
        EXPECT_EQ(FileManager::readTextFile(dir + "/f").valueOr(""), old);
        EXPECT_EQ(listing(dir), std::vector<std::string>{"f"});
    }
    // Parent directories are not created: a write into a missing directory fails.
    EXPECT_FALSE(FileManager::writeFileAtomically(tmp.file("missing/dir/f"), old));
    EXPECT_EQ(listing(tmp.path()), (std::vector<std::string>{"dir.plist", "full.txt"}));
}

TEST(FileManager, DirectoriesMovesAndRemoval) {
    TemporaryDirectory tmp;
    const std::string tree = tmp.file("a/b/c");
    ASSERT_TRUE(FileManager::createDirectories(tree));
    // Creating a tree that already exists succeeds again.
    ASSERT_TRUE(FileManager::createDirectories(tree)); // already there
    EXPECT_TRUE(FileManager::isDirectory(tree));
    ASSERT_TRUE(FileManager::writeFileAtomically(tree + "/z.db", std::string_view("z")));
    ASSERT_TRUE(FileManager::writeFileAtomically(tree + "/m.wav", std::string_view("m")));
    // Names come back sorted: m.wav was written after z.db yet comes first.
    EXPECT_EQ(listing(tree), (std::vector<std::string>{"m.wav", "z.db"}));

    // A file cannot be a parent.
    EXPECT_FALSE(FileManager::createDirectories(tree + "/z.db/sub"));

    // Moving replaces a file at the target and carries directories whole.
    ASSERT_TRUE(FileManager::move(tree + "/m.wav", tree + "/z.db"));
    // After the move z.db holds m.wav's content "m".
    EXPECT_EQ(FileManager::readTextFile(tree + "/z.db").valueOr(""), "m");
    ASSERT_TRUE(FileManager::move(tmp.file("a/b"), tmp.file("moved")));
    EXPECT_TRUE(FileManager::exists(tmp.file("moved/c/z.db")));
    EXPECT_FALSE(FileManager::exists(tmp.file("a/b")));
    // Moving a path that does not exist fails.
    EXPECT_FALSE(FileManager::move(tmp.file("nothing"), tmp.file("else")));

    // Removal takes whole trees; an absent path is already removed.
    ASSERT_TRUE(FileManager::remove(tmp.file("moved")));
    EXPECT_FALSE(FileManager::exists(tmp.file("moved")));
    // Removing an absent path succeeds.
    EXPECT_TRUE(FileManager::remove(tmp.file("moved")));
    // Listing a removed directory fails.
    EXPECT_FALSE(FileManager::contentsOfDirectory(tmp.file("moved")));
}

TEST(FileManager, ReadingKeepsEveryByteAndReportsFailures) {
    TemporaryDirectory tmp;
    // A zero byte, 0xff and a newline show that reading neither stops at a zero byte nor alters
    // line ends; the size 5 shows no byte added or lost.
    const foundation::Data bytes{0x00, 0xff, 0x0a, 0x00, 0x7f};
    ASSERT_TRUE(FileManager::writeFileAtomically(tmp.file("bin"), bytes));
    EXPECT_EQ(FileManager::readFile(tmp.file("bin")).valueOr({}), bytes);
    EXPECT_EQ(FileManager::readFile(tmp.file("bin"))->size(), 5u);

    auto missing = FileManager::readFile(tmp.file("absent"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find(tmp.file("absent")), std::string::npos);
    // Reading a directory as text fails.
    EXPECT_FALSE(FileManager::readTextFile(tmp.path())); // a directory
}

TEST(TemporaryDirectory, IsFreshAndRemovedWithItsContent) {
    std::string path;
    {
        TemporaryDirectory a;
        TemporaryDirectory b;
        ASSERT_FALSE(a.path().empty());
        // Two instances get different paths, and each starts empty.
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(listing(a.path()).empty());
        ASSERT_TRUE(FileManager::createDirectories(a.file("x")));
        ASSERT_TRUE(FileManager::writeFileAtomically(a.file("x/y"), std::string_view("y")));
        // The move leaves a with an empty path, so only moved removes the directory when the scope
        // ends.
        TemporaryDirectory moved(std::move(a));
        path = moved.path();
        EXPECT_TRUE(a.path().empty());
        EXPECT_TRUE(FileManager::exists(path + "/x/y"));
    }
    // After the scope the directory and its nested file are gone.
    EXPECT_FALSE(FileManager::exists(path));
}

// Each test's TemporaryDirectory serves as the data root; TearDown calls setDataRoot with an empty
// path after each test.
class PathsTest : public ::testing::Test {
protected:
    void TearDown() override { Paths::setDataRoot(""); }
    TemporaryDirectory tmp;
};

TEST_F(PathsTest, DirectoriesLiveUnderTheDataRootAndAreCreated) {
    Paths::setDataRoot(tmp.path() + "/root/");
    // The trailing slash is dropped from the root.
    EXPECT_EQ(Paths::dataRoot(), tmp.path() + "/root");
    const struct {
        std::string dir, expected;
    } cases[] = {
        {Paths::documentsDirectory(), tmp.path() + "/root/Documents"},
        {Paths::libraryDirectory(), tmp.path() + "/root/Library"},
        {Paths::preferencesDirectory(), tmp.path() + "/root/Library/Preferences"},
        {Paths::cachesDirectory(), tmp.path() + "/root/Library/Caches"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.dir, c.expected);
        // Asking for a directory also creates it.
        EXPECT_TRUE(FileManager::isDirectory(c.dir)) << c.dir;
    }
    // Removing the documents (as an upgrade does) keeps the caches and the preferences.
    ASSERT_TRUE(FileManager::remove(Paths::documentsDirectory()));
    EXPECT_TRUE(FileManager::isDirectory(tmp.path() + "/root/Library/Caches"));
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Saves the previous value, if any, before overwriting it.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
    }
    // Restores the previous value, or unsets the variable if there was none.
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(PathsTest, RootIsAbsoluteAndDefaultsToTheUsersDataDirectory) {
    ScopedEnv home("HOME", "/home/pupil");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
        // An absolute XDG_DATA_HOME becomes the parent of the "school-client" root.
        EXPECT_EQ(Paths::dataRoot(), "/srv/data/school-client");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data"); // ignored: not absolute
        EXPECT_EQ(Paths::dataRoot(), "/home/pupil/.local/share/school-client");
    }

    // A relative root is made absolute and keeps its own path at the end.
    Paths::setDataRoot("rel/dir");
    const std::string root = Paths::dataRoot();
    EXPECT_EQ(root.front(), '/');
    EXPECT_TRUE(root.ends_with("/rel/dir")) << root;
}

} // namespace
