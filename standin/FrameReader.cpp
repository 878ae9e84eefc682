/*
 * Splits each arriving piece of bytes at its 0x00 bytes. A frame that is still incomplete stays in
 * the buffer across calls, and events come out in arrival order.
 */
#include "standin/FrameReader.h"

namespace standin {

std::vector<FrameReader::Event> FrameReader::feed(std::string_view bytes) {
    std::vector<Event> events;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\0');
        const std::string_view chunk = bytes.substr(0, end);
        if (!m_skipping) {
            // The buffer never passes m_max, so this subtraction cannot wrap. For example, with a
            // limit of 10, 8 bytes buffered and 3 more arriving, Oversized is reported once and
            // skipping starts.
            const std::size_t room = m_max - m_buffer.size();
            if (chunk.size() > room) {
                events.push_back({Event::Kind::Oversized, {}});
                m_buffer.clear();
                m_buffer.shrink_to_fit();
                m_skipping = true;
            } else {
                m_buffer.append(chunk);
            }
        }
        if (end == std::string_view::npos) break;
        if (m_skipping) {
            // The terminator of a skipped frame only ends the skipping and yields no event.
            m_skipping = false;
        } else if (m_buffer.empty()) {
            events.push_back({Event::Kind::Heartbeat, {}});
        } else {
            events.push_back({Event::Kind::Frame, std::move(m_buffer)});
            // The moved-from buffer is cleared so the next frame starts empty.
            m_buffer.clear();
        }
        bytes.remove_prefix(end + 1);
    }
    return events;
}

} // namespace standin
