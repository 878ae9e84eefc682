#pragma once

#include <string>
#include <vector>

namespace media {

// Short system sounds and the vibration. Each request is recorded, for tests and the command
// front-end; a sound is also heard through the process's output where there is one
// (AudioDevices). Nothing vibrates here.
class SystemSound {
public:
    struct Request {
        enum class Kind { Sound, Vibration };
        Kind kind = Kind::Sound;
        std::string path; // the sound file; empty for a vibration
        bool operator==(const Request&) const = default;
    };

    static void play(const std::string& path);
    static void vibrate();

    // The latest requests, oldest first (at most a few hundred are kept).
    static const std::vector<Request>& requests();
    static void clearRequests();

    // What requests() reads: one per process, or per environment that installs its own
    // (core::Current).
    struct Record {
        std::vector<Request> requests;
    };
};

} // namespace media
