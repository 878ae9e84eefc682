/*
 * Opens a LogFile, writes two lines through it, then checks the file from outside. Its access bits
 * must be 0600, and its text must be any earlier content followed by the new lines, each ending in
 * a newline. Opening in a folder that does not exist must fail.
 */
#include "frontend/LogFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace school;

TEST(LogFileTest, TheLogIsItsOwnersAloneAndGrowsAtItsEnd) {
    foundation::TemporaryDirectory dir;
    struct Case {
        const char* name;
        std::optional<mode_t> before; // a file left by an earlier run, with this access
        std::string expected;
    };
    const Case cases[] = {
        {"a new file", std::nullopt, "one\ntwo\n"},
        {"an earlier file open to all", 0644, "earlier\none\ntwo\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".log");
        if (c.before) {
            // The earlier file is written with access 0644, so the 0600 check below shows that
            // opening narrows an existing file's access, not only a new file's.
            ASSERT_TRUE(
                foundation::FileManager::writeFileAtomically(path, std::string("earlier\n"), *c.before));
        }
        {
            // The block closes the file before stat and the read, so both see everything written.
            auto file = LogFile::open(path);
            ASSERT_TRUE(file) << file.error().message;
            (*file)->write("one");
            (*file)->write("two");
        }
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(foundation::FileManager::readTextFile(path).valueOr(""), c.expected);
    }
    EXPECT_FALSE(LogFile::open(dir.file("no/such/folder/client.log")));
}
