/*
 * Checks FrameReader and the codec. FrameReader is fed byte chunks and returns events. Each NUL
 * ends a frame, an empty frame is a heartbeat, and a frame past the limit becomes one oversized
 * event. The reader then skips to the next NUL. Each case feeds one stream in a different cut, and
 * a tail without its NUL yields nothing yet. The codec test checks that sealedLength matches the
 * Base64 length encipherToBase64 gives.
 */
#include "standin/FrameCodec.h"
#include "standin/FrameReader.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using standin::FrameReader;
using Kind = FrameReader::Event::Kind;

// Joins the events into one line so a whole sequence compares in one assertion. For example, a
// frame "ab", a heartbeat and a frame "cd" become "[ab] beat [cd]".
std::string describe(const std::vector<FrameReader::Event>& events) {
    std::string out;
    for (const auto& e : events) {
        if (!out.empty()) out += ' ';
        switch (e.kind) {
        case Kind::Frame:
            out += "[" + e.bytes + "]";
            break;
        case Kind::Heartbeat:
            out += "beat";
            break;
        case Kind::Oversized:
            out += "oversized";
            break;
        }
    }
    return out;
}

TEST(LongConnectionFrameReader, CutsTheStreamAtTerminatorsWhateverTheChunks) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::string events;
    };
    const std::vector<Case> cases = {
        {"joined", {"ab\0cd\0"s}, "[ab] [cd]"},
        {"split", {"a", "b", "\0c"s, "d\0"s}, "[ab] [cd]"},
        {"heartbeats", {"\0"s, "ab\0\0"s}, "beat [ab] beat"},
        {"exactly the limit", {"abcd\0"s}, "[abcd]"},
        {"over the limit", {"abcde\0xy\0"s}, "oversized [xy]"},
        {"over the limit across chunks", {"abc", "def", "ghij", "k\0x\0"s}, "oversized [x]"},
        {"tail waits for its end", {"ab\0cd"s}, "[ab]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh reader with a limit of 4: "abcd" fits exactly and "abcde" is
        // oversized. The check below keeps at most 4 bytes buffered, even while an oversized frame
        // spread over several chunks is being skipped.
        FrameReader reader(4);
        std::vector<FrameReader::Event> events;
        for (const auto& chunk : c.chunks) {
            for (auto& e : reader.feed(chunk))
                events.push_back(std::move(e));
            EXPECT_LE(reader.buffered(), 4u);
        }
        EXPECT_EQ(describe(events), c.events);
    }
}

// The server sizes its answers from lengths without enciphering them: the reckoning must be
// the enciphered text's length for every key and at each block's edges.
TEST(LongConnectionFrameCodec, TheSealedLengthIsReckonedExactlyFromTheTextLength) {
    for (const char* secret : {"one key", "another"}) {
        const auto key = standin::CipherKey::fromSecret(secret);
        for (std::size_t n : {0u, 1u, 14u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 1000u, 40000u}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(standin::encipherToBase64(std::string(n, 'a'), key).size(), standin::sealedLength(n));
        }
    }
}

} // namespace
