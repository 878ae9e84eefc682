/*
 * One harness, made at the first input, serves every later input.
 */
#include "fuzz/StandinHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static standin_fuzz::Harness harness;
    harness.run(data, size);
    return 0;
}
