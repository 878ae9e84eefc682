/*
 * Sends playback to an output and takes recordings from an input when these exist, and falls back
 * otherwise: plays are logged once and kept in a bounded record, and recordings come from a silent
 * source.
 */
#include "platform/media/AudioDevices.h"

#include "platform/core/Current.h"
#include "platform/core/Log.h"

namespace media {

namespace {
constexpr std::size_t kKeptPlays = 256;
}

AudioDevices& AudioDevices::current() {
    return core::Current<AudioDevices>::get();
}

// Without an output, the play is stored by path and length, keeping the latest 256 by dropping the
// oldest. It returns 0, an id that stop ignores.
std::uint64_t AudioDevices::play(const PcmAudio& audio, const std::string& path) {
    if (output) return output->play(audio);
    sayNoOutput();
    if (played.size() >= kKeptPlays) played.erase(played.begin());
    played.push_back({path, audio.seconds()});
    return 0;
}

void AudioDevices::stop(std::uint64_t id) {
    if (output && id != 0) output->stop(id);
}

void AudioDevices::sayNoOutput() {
    if (m_saidNoOutput) return;
    m_saidNoOutput = true;
    core::Log::line("audio: no sound output; sounds are recorded, not heard");
}

// When the input factory yields nothing, a silent source stands in, and the missing input is
// logged only on the first such call.
std::unique_ptr<SoundSource> AudioDevices::openInput() {
    if (input) {
        if (auto source = input()) return source;
    }
    if (!m_saidNoInput) {
        m_saidNoInput = true;
        core::Log::line("audio: no sound input; recordings are silent");
    }
    return std::make_unique<SilenceSource>();
}

} // namespace media
