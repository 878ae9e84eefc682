/*
 * Test double for socket callbacks. SocketRecorder implements the four SocketClientDelegate
 * callbacks, and each one becomes an Event. The event is appended to events and then handed, with
 * the same socket, to the optional react hook. A test can therefore read the whole history
 * afterwards, or answer a callback while it is happening, for example by issuing the next read.
 * all, count, received and disconnectCode only filter and summarise events. bytes turns literal
 * text into Data for writing to a socket.
 */
#pragma once

#include "platform/net/SocketClient.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace net::test {

// A delegate that writes down what it is told, and may react to it.
struct SocketRecorder : SocketClientDelegate {
    enum class Kind { Connected, Disconnected, Read, Wrote };
    // Only the fields that matter for the kind are filled: tag for Read and Wrote, data for Read,
    // error for Disconnected, host and port for Connected. The rest keep their defaults.
    struct Event {
        Kind kind;
        long tag = 0;
        std::string data;
        std::optional<core::Error> error;
        std::string host;
        int port = 0;
    };

    void didConnectToHost(SocketClient& socket, const std::string& host, int port) override {
        record(socket, {Kind::Connected, 0, {}, {}, host, port});
    }
    void didDisconnect(SocketClient& socket, const std::optional<core::Error>& error) override {
        record(socket, {Kind::Disconnected, 0, {}, error, {}, 0});
    }
    void didReadData(SocketClient& socket, const foundation::Data& data, long tag) override {
        record(socket, {Kind::Read, tag, std::string(data.begin(), data.end()), {}, {}, 0});
    }
    void didWriteData(SocketClient& socket, long tag) override {
        record(socket, {Kind::Wrote, tag, {}, {}, {}, 0});
    }

    // The pointers point into events, so they are valid only until the next event is recorded and
    // the vector may reallocate.
    std::vector<const Event*> all(Kind kind) const {
        std::vector<const Event*> out;
        for (const auto& e : events) {
            if (e.kind == kind) out.push_back(&e);
        }
        return out;
    }
    std::size_t count(Kind kind) const { return all(kind).size(); }
    // Everything read, in order.
    std::string received() const {
        std::string out;
        for (const auto* e : all(Kind::Read))
            out += e->data;
        return out;
    }
    // The code of the last disconnect's error; 0 for a disconnect without error, -1 for none.
    int disconnectCode() const {
        const auto d = all(Kind::Disconnected);
        if (d.empty()) return -1;
        // An error with code 7 gives 7; a disconnect whose error is empty gives 0.
        return d.back()->error ? d.back()->error->code : 0;
    }

    std::vector<Event> events;
    // Unset by default, so events are only recorded.
    std::function<void(SocketClient&, const Event&)> react;

private:
    // The event is stored before react runs. react gets the local copy, not the vector element, so
    // the copy stays valid even if react causes more callbacks that grow events.
    void record(SocketClient& socket, Event event) {
        events.push_back(event);
        if (react) react(socket, event);
    }
};

inline foundation::Data bytes(std::string_view text) {
    return foundation::Data(text.begin(), text.end());
}

} // namespace net::test
