/*
 * Records into a WAV file. create() admits only the source's sample rate as mono 16-bit
 * little-endian integer PCM. record() opens the input's source and notes the run loop's time, and
 * stop() takes as many samples as that clock says have passed, up to kMaxSeconds, and writes them
 * over the file.
 */
#include "platform/media/AudioRecorder.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioDevices.h"

#include <algorithm>
#include <cmath>

namespace media {

core::Result<std::unique_ptr<AudioRecorder>> AudioRecorder::create(std::string path, Settings settings) {
    if (settings.sampleRate != SoundSource::kSampleRate || !settings.linearPCM ||
        settings.numberOfChannels != 1 || settings.bitDepth != 16 || settings.bigEndian || settings.isFloat)
        return core::makeError("unsupported recording format");
    if (path.empty()) return core::makeError("no file to record to");
    return std::unique_ptr<AudioRecorder>(new AudioRecorder(std::move(path)));
}

AudioRecorder::~AudioRecorder() {
    // A recorder dropped in the middle of a recording still writes its file.
    stop();
}

bool AudioRecorder::prepareToRecord() {
    // An empty recording stands in the file until the first stop, as a prepared recorder's does.
    if (m_recording) return true;
    return !core::Log::failed(writeWav(m_path, PcmAudio{}));
}

bool AudioRecorder::record() {
    if (m_recording) return true;
    m_source = AudioDevices::current().openInput();
    m_source->start();
    m_started = core::RunLoop::current().now();
    m_recording = true;
    return true;
}

double AudioRecorder::currentTime() const {
    if (!m_recording) return 0.0;
    return std::chrono::duration<double>(core::RunLoop::current().now() - m_started).count();
}

void AudioRecorder::stop() {
    if (!m_recording) return;
    // Measured before m_recording is cleared, since currentTime() answers 0 once not recording;
    // 2.5 s at 8000 Hz gives llround(20000.0) = 20000 samples.
    const double seconds = std::clamp(currentTime(), 0.0, kMaxSeconds);
    m_recording = false;
    PcmAudio audio;
    audio.samples = m_source->take(std::size_t(std::llround(seconds * SoundSource::kSampleRate)));
    m_source.reset();
    // A failed write is only logged, and the source is already released, so that sound is not kept
    // anywhere.
    core::Log::failed(writeWav(m_path, audio));
}

} // namespace media
