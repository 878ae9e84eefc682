#include "platform/media/SystemSound.h"

#include "platform/core/Current.h"
#include "platform/media/AudioDevices.h"
#include "platform/media/SoundSource.h"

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
// The phone's system sounds are not files here: a sound that is not a readable WAV is heard
// as a short two-note chime.
PcmAudio soundOf(const std::string& path) {
    if (auto audio = readWav(path)) return std::move(audio).value();
    PcmAudio chime;
    for (double frequency : {880.0, 1320.0}) {
        ToneSource tone(frequency, 0.3);
        auto samples = tone.take(SoundSource::kSampleRate * 15 / 100);
        chime.samples.insert(chime.samples.end(), samples.begin(), samples.end());
    }
    return chime;
}
} // namespace

void SystemSound::play(const std::string& path) {
    record({Request::Kind::Sound, path});
    auto& devices = AudioDevices::current();
    if (devices.output)
        devices.output->play(soundOf(path));
    else
        devices.sayNoOutput();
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
