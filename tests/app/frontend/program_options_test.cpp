/*
 * Feeds argument vectors to ProgramOptions::parse and checks which combinations it accepts and
 * what it sets. --window may stand with --screen but not with --script or --repl, and --camera
 * must be followed by a value.
 */
#include "frontend/ProgramOptions.h"

#include <gtest/gtest.h>
#include <vector>

using namespace school;

TEST(ProgramOptionsTest, WindowIsForcedAloneOrRefused) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    } cases[] = {
        {{"client", "--window"}, true},
        {{"client", "--window", "--screen", "375x667"}, true},
        {{"client", "--window", "--script", "a.txt"}, false},
        {{"client", "--repl", "--window"}, false},
    };
    for (const auto& c : cases) {
        const auto parsed = ProgramOptions::parse(static_cast<int>(c.args.size()), c.args.data());
        // The last argument names the failing case in the message.
        ASSERT_EQ(parsed.ok(), c.ok) << c.args.back();
        if (c.ok) {
            EXPECT_TRUE(parsed->window);
        }
    }
    const auto plain = ProgramOptions::parse(1, std::vector<const char*>{"client"}.data());
    ASSERT_TRUE(plain.ok());
    EXPECT_FALSE(plain->window);
}

TEST(ProgramOptionsTest, TheCameraTakesAPictureOrAFolder) {
    // --camera takes the next argument as its value, and a --repl after that value still parses.
    const std::vector<const char*> given{"client", "--camera", "codes/3Z7CTYTPJ738.png", "--repl"};
    const auto parsed = ProgramOptions::parse(static_cast<int>(given.size()), given.data());
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->camera, "codes/3Z7CTYTPJ738.png");
    const std::vector<const char*> bare{"client", "--camera"};
    // With nothing after --camera, the parse fails.
    EXPECT_FALSE(ProgramOptions::parse(static_cast<int>(bare.size()), bare.data()).ok());
}
