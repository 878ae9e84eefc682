/*
 * Connects SDL audio to the shared media::AudioDevices. install starts SDL's audio subsystem and,
 * for each direction where SDL reports a device, sets an output object or an input factory. The
 * SdlAudio destructor clears both and shuts the subsystem down, so it must outlive their use.
 * Playback opens one device per sound under a rising id; capture records mono at kSampleRate from
 * start until take.
 */
#include "frontend/SdlAudio.h"

#include "platform/core/Log.h"
#include "platform/media/AudioDevices.h"

#include <SDL.h>
#include <map>

namespace school {

namespace {

SDL_AudioSpec pcmFormat(int sampleRate, int channels) {
    SDL_AudioSpec format{};
    format.freq = sampleRate;
    format.format = AUDIO_S16SYS;
    format.channels = Uint8(channels);
    // 1024 frames per buffer; the requested format is native-endian signed 16-bit, matching the
    // int16 samples queued and dequeued.
    format.samples = 1024;
    return format;
}

// One SDL device per sound, so that each keeps its own format (SDL converts to the
// hardware's); a device is closed when its sound is stopped or, once played out, at the
// next play.
class SdlOutput : public media::AudioOutput {
public:
    ~SdlOutput() override {
        for (auto& [id, device] : m_devices)
            SDL_CloseAudioDevice(device);
    }

    std::uint64_t play(const media::PcmAudio& audio) override {
        closePlayedOut();
        SDL_AudioSpec wanted = pcmFormat(audio.sampleRate, audio.channels);
        // A null obtained spec lets SDL convert from the requested format to the hardware's.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (device == 0) {
            core::Log::line(std::string("audio: cannot open the sound output: ") + SDL_GetError());
            // 0 means no device opened; ids start at 1, so 0 never names a playing sound.
            return 0;
        }
        // The whole sound is queued before unpausing; the byte count is the sample count times
        // two.
        SDL_QueueAudio(device, audio.samples.data(), Uint32(audio.samples.size() * sizeof(std::int16_t)));
        SDL_PauseAudioDevice(device, 0);
        const std::uint64_t id = ++m_lastId;
        m_devices[id] = device;
        return id;
    }

    void stop(std::uint64_t id) override {
        auto found = m_devices.find(id);
        if (found == m_devices.end()) return;
        SDL_CloseAudioDevice(found->second);
        m_devices.erase(found);
    }

private:
    void closePlayedOut() {
        for (auto it = m_devices.begin(); it != m_devices.end();) {
            // An empty queue means the sound has played out; erase returns the next iterator,
            // which keeps the walk valid.
            if (SDL_GetQueuedAudioSize(it->second) == 0) {
                SDL_CloseAudioDevice(it->second);
                it = m_devices.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::map<std::uint64_t, SDL_AudioDeviceID> m_devices;
    std::uint64_t m_lastId = 0;
};

// The default input, from the start of a recording to its stop.
class SdlCaptureSource : public media::SoundSource {
public:
    ~SdlCaptureSource() override {
        if (m_device) SDL_CloseAudioDevice(m_device);
    }
    void start() override {
        SDL_AudioSpec wanted = pcmFormat(kSampleRate, 1);
        m_device = SDL_OpenAudioDevice(nullptr, 1, &wanted, nullptr, 0);
        if (m_device == 0) {
            core::Log::line(std::string("audio: cannot open the sound input: ") + SDL_GetError());
            return;
        }
        SDL_PauseAudioDevice(m_device, 0);
    }
    std::vector<std::int16_t> take(std::size_t count) override {
        std::vector<std::int16_t> out(count, 0);
        if (m_device) {
            // Pausing stops capture before the dequeue reads what was recorded; bytes not filled
            // stay zero, and a device that failed to open yields count zeros.
            SDL_PauseAudioDevice(m_device, 1);
            SDL_DequeueAudio(m_device, out.data(), Uint32(count * sizeof(std::int16_t)));
        }
        return out;
    }

private:
    SDL_AudioDeviceID m_device = 0;
};

} // namespace

std::unique_ptr<SdlAudio> SdlAudio::install() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        core::Log::line(std::string("audio: no sound system: ") + SDL_GetError());
        return nullptr;
    }
    auto& devices = media::AudioDevices::current();
    // Argument 0 counts outputs and 1 counts inputs; a direction with no device leaves its slot as
    // it was.
    if (SDL_GetNumAudioDevices(0) > 0) {
        devices.output = std::make_shared<SdlOutput>();
    }
    if (SDL_GetNumAudioDevices(1) > 0) {
        devices.input = [] { return std::make_unique<SdlCaptureSource>(); };
    }
    return std::unique_ptr<SdlAudio>(new SdlAudio());
}

SdlAudio::~SdlAudio() {
    auto& devices = media::AudioDevices::current();
    devices.output.reset();
    devices.input = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace school
