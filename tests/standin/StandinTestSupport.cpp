/*
 * Keeps one RunningStandin for the whole test executable: sharedStandin creates and starts it on
 * first call, and the gtest global environment registered at static initialization destroys it in
 * TearDown, after every test has run.
 */
#include "StandinTestSupport.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace standin::test {

namespace {

class SharedStandin : public ::testing::Environment {
public:
    void TearDown() override { standin.reset(); }
    std::unique_ptr<RunningStandin> standin;
};

SharedStandin* const environment =
    static_cast<SharedStandin*>(::testing::AddGlobalTestEnvironment(new SharedStandin));

} // namespace

RunningStandin& sharedStandin() {
    if (!environment->standin) {
        environment->standin = std::make_unique<RunningStandin>();
        const auto started = environment->standin->start();
        if (!started) ADD_FAILURE() << "the shared stand-in did not start: " << started.error().message;
    }
    return *environment->standin;
}

} // namespace standin::test
