#include "platform/media/SystemSound.h"

#include "platform/core/Current.h"

#include <utility>

namespace media {

namespace {
// Main thread only, as every caller is. A long-running program keeps only the latest.
constexpr std::size_t kKept = 256;

std::vector<SystemSound::Request>& recorded() {
    return core::Current<SystemSound::Record>::get().requests;
}

void record(SystemSound::Request request) {
    auto& list = recorded();
    if (list.size() >= kKept) list.erase(list.begin());
    list.push_back(std::move(request));
}
} // namespace

void SystemSound::play(const std::string& path) {
    record({Request::Kind::Sound, path});
}

void SystemSound::vibrate() {
    record({Request::Kind::Vibration, {}});
}

const std::vector<SystemSound::Request>& SystemSound::requests() {
    return recorded();
}

void SystemSound::clearRequests() {
    recorded().clear();
}

} // namespace media
