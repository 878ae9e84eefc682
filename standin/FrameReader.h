#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Cuts the byte stream of one connection into frames at their 0x00 terminators. Bytes may
// arrive split or joined in any way; a frame that grows past the limit is reported once
// and its bytes are skipped up to its terminator, so the buffer never outgrows the limit.
class FrameReader {
public:
    struct Event {
        enum class Kind {
            Frame,     // bytes: the frame without its terminator
            Heartbeat, // a lone 0x00
            Oversized, // a frame passed the limit; its bytes are being dropped
        };
        Kind kind;
        std::string bytes;
    };

    explicit FrameReader(std::size_t maxFrameBytes) : m_max(maxFrameBytes) {}

    // The events that these bytes complete, in order.
    std::vector<Event> feed(std::string_view bytes);
    std::size_t buffered() const { return m_buffer.size(); }
    // Frames from now on may grow to this size (a limit is only ever raised).
    void raiseLimit(std::size_t maxFrameBytes) { m_max = std::max(m_max, maxFrameBytes); }

private:
    std::size_t m_max;
    std::string m_buffer;
    bool m_skipping = false;
};

} // namespace standin
