/*
 * Plays a decoded WAV through AudioDevices. play() scales a copy of the samples by the volume,
 * hands it to the output and starts a timer of the sound's length. When that timer fires,
 * finished() ends the playback and tells the delegate. stop() and the destructor cancel the timer,
 * so the delegate hears only of a sound that ran its full length.
 */
#include "platform/media/AudioPlayer.h"

#include "platform/core/Timer.h"
#include "platform/media/AudioDevices.h"

#include <algorithm>
#include <cmath>

namespace media {

core::Result<std::shared_ptr<AudioPlayer>> AudioPlayer::create(const std::string& path) {
    auto audio = readWav(path);
    if (!audio) return audio.error();
    // Owned by a shared_ptr from the start, since play() gives the timer weak_from_this() and
    // finished() calls shared_from_this().
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(path, std::move(audio).value()));
}

AudioPlayer::~AudioPlayer() {
    if (m_endTimer) m_endTimer->invalidate();
    AudioDevices::current().stop(m_outputId);
}

bool AudioPlayer::play() {
    stop();
    PcmAudio heard = m_audio;
    // Only volumes below 1 scale the samples. For example, 0.5 turns 1001 into 501, because lround
    // rounds half away from zero, and a negative volume gives silence.
    if (m_volume < 1.0) {
        const double gain = std::max(0.0, m_volume);
        for (auto& s : heard.samples)
            s = std::int16_t(std::lround(s * gain));
    }
    m_outputId = AudioDevices::current().play(heard, m_path);
    m_playing = true;
    const auto length = std::chrono::duration_cast<core::Duration>(std::chrono::duration<double>(duration()));
    m_endTimer =
        core::Timer::scheduled(length, false, weak_from_this(), [this](core::Timer&) { finished(); });
    return true;
}

void AudioPlayer::stop() {
    if (m_endTimer) m_endTimer->invalidate();
    m_endTimer.reset();
    AudioDevices::current().stop(m_outputId);
    m_outputId = 0;
    m_playing = false;
}

void AudioPlayer::finished() {
    // The output has played it out; the id only ends the device's part.
    AudioDevices::current().stop(m_outputId);
    m_outputId = 0;
    m_playing = false;
    m_endTimer.reset();
    // The delegate may drop the player: keep it alive until the call returns.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock()) delegate->audioPlayerDidFinishPlaying(*this, true);
}

} // namespace media
