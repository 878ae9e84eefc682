#include "cmake/build_paths.h"
#include "fuzz/LongConnHarness.h"
#include "platform/foundation/FileManager.h"

#include <gtest/gtest.h>

namespace {

// The fuzzer's seeds and every crash it ever found, replayed through the same harness in
// every build (the sanitizer build included), so that a fixed fault stays fixed.
TEST(LongConnFuzzReplay, KeptInputsRunCleanly) {
    std::size_t replayed = 0;
    longconn_fuzz::Harness harness;
    for (const char* folder : {"/fuzz/corpus", "/fuzz/regressions"}) {
        const std::string dir = std::string(SC_SOURCE_DIR) + folder;
        auto names = foundation::FileManager::contentsOfDirectory(dir);
        if (!names) continue;
        for (const auto& name : *names) {
            if (name.starts_with(".") || name.ends_with(".md")) continue;
            SCOPED_TRACE(name);
            auto bytes = foundation::FileManager::readFile(dir + "/" + name);
            ASSERT_TRUE(bytes);
            harness.run(bytes->data(), bytes->size());
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 4u);
}

} // namespace
