/*
 * Checks the media layer without real hardware: WAV files, AMR conversion, recording from a device
 * input, and playback through a device output and as system sounds. For each test, the AudioTest
 * fixture makes its own AudioDevices and SystemSound record current through core::Current scopes,
 * and collects log lines through a log scope. The code under test reaches these objects, and the
 * tests move time with loop.advance. Members are built in declaration order, so each scope is set
 * up after the object it refers to and ends before it. RecordingOutput stands in for a device
 * output and keeps every play and stop so tests can inspect them.
 */
#include "platform/core/Current.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/media/AmrConverter.h"
#include "platform/media/AudioDevices.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/SystemSound.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using media::AmrConverter;
using media::AudioDevices;
using media::PcmAudio;

// A run loop on the manual clock, the process's sound devices and log of this test alone.
class AudioTest : public ::testing::Test {
protected:
    // Every path lives in the test's temporary directory.
    std::string file(const std::string& name) const { return dir.file(name); }
    // Writes raw bytes, used to make damaged or foreign files.
    static void writeBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string readBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // rfind with position 0 only matches at the start, so this counts lines that begin with the
    // prefix.
    int logCount(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.rfind(prefix, 0) == 0;
        return n;
    }

    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory dir;
    std::vector<std::string> lines;
    // Each log line written while the fixture lives is appended to lines for logCount.
    core::Log::Scope logScope{[this](std::string_view l) { lines.emplace_back(l); }};
    AudioDevices devices;
    core::Current<AudioDevices>::Scope devicesScope{devices};
    media::SystemSound::Record sounds;
    core::Current<media::SystemSound::Record>::Scope soundsScope{sounds};
};

// What an output heard: every play with its samples, every stop.
class RecordingOutput : public media::AudioOutput {
public:
    // Returns the new count, so ids run 1, 2, … in play order; the player test expects its second
    // play to be stopped as id 2.
    std::uint64_t play(const PcmAudio& audio) override {
        heard.push_back(audio);
        return heard.size();
    }
    void stop(std::uint64_t id) override { stopped.push_back(id); }
    std::vector<PcmAudio> heard;
    std::vector<std::uint64_t> stopped;
};

// Takes 8000 samples per second of tone, e.g. 3.0 s gives 24000.
PcmAudio tone(double seconds, double frequency = 440) {
    media::ToneSource source(frequency);
    PcmAudio audio;
    audio.samples = source.take(std::size_t(seconds * 8000));
    return audio;
}

double rms(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (auto s : samples)
        sum += double(s) * s;
    // Empty input gives 0 rather than dividing by zero.
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

TEST_F(AudioTest, WavFilesRoundTripAndOtherEncodingsAreRefused) {
    PcmAudio stereo;
    stereo.sampleRate = 44100;
    stereo.channels = 2;
    stereo.samples = {1, -1, 32767, -32768};
    ASSERT_TRUE(media::writeWav(file("a.wav"), stereo));
    auto back = media::readWav(file("a.wav"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sampleRate, 44100);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->samples, stereo.samples);
    // Four samples over two channels are two frames, so 2/44100 seconds.
    EXPECT_DOUBLE_EQ(media::durationOfFile(file("a.wav")), 2.0 / 44100);

    // An 8-bit and a float header, a text file, nothing at all: no audio, length 0.
    std::string eightBit = readBytes(file("a.wav"));
    // In the standard 44-byte WAV header, byte 34 is bits per sample, set here to 8.
    eightBit[34] = 8;
    std::string floating = readBytes(file("a.wav"));
    // Byte 20 of that header is the format code; 3 is IEEE float.
    floating[20] = 3;
    writeBytes(file("8.wav"), eightBit);
    writeBytes(file("f.wav"), floating);
    writeBytes(file("t.wav"), "hello");
    for (const char* name : {"8.wav", "f.wav", "t.wav", "missing.wav"}) {
        EXPECT_FALSE(media::readWav(file(name))) << name;
        EXPECT_EQ(media::durationOfFile(file(name)), 0.0) << name;
    }
}

TEST_F(AudioTest, AmrHoldsFiftyFramesASecondAtTwelvePointTwoAndDecodesBackToSound) {
    ASSERT_TRUE(media::writeWav(file("rec.wav"), tone(3.0)));
    EXPECT_EQ(AmrConverter::wavToAmr(file("rec.wav").c_str(), file("rec.amr").c_str()), 0);
    const std::string amr = readBytes(file("rec.amr"));
    // "#!AMR\n" and 150 frames of 32 bytes, each of mode 7 (12.2 kbit/s).
    ASSERT_EQ(amr.size(), 6u + 150 * 32);
    EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
    // Bits 3..6 of a frame's first byte hold its mode.
    EXPECT_EQ((static_cast<unsigned char>(amr[6]) >> 3) & 0x0f, 7);

    // amrToWav reports success with 1, while wavToAmr reports it with 0.
    EXPECT_EQ(AmrConverter::amrToWav(file("rec.amr").c_str(), file("back.wav").c_str()), 1);
    auto back = media::readWav(file("back.wav"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sampleRate, 8000);
    EXPECT_EQ(back->channels, 1);
    // 150 frames of 160 samples at 8000 Hz.
    EXPECT_EQ(back->samples.size(), 24000u);
    // A speech codec keeps the tone's loudness roughly, not its samples.
    EXPECT_GT(rms(back->samples), 0.3 * rms(tone(3.0).samples));

    // A file cut inside its last frame decodes the whole frames before it.
    writeBytes(file("cut.amr"), amr.substr(0, 6 + 2 * 32 + 10));
    EXPECT_EQ(AmrConverter::amrToWav(file("cut.amr").c_str(), file("cut.wav").c_str()), 1);
    EXPECT_EQ(media::readWav(file("cut.wav"))->samples.size(), 320u);
}

TEST_F(AudioTest, ConversionsTellWhenTheyProducedNothing) {
    PcmAudio wide = tone(0.5);
    wide.sampleRate = 16000;
    ASSERT_TRUE(media::writeWav(file("16k.wav"), wide));
    ASSERT_TRUE(media::writeWav(file("empty.wav"), PcmAudio{}));
    // This is the wideband magic, not the "#!AMR\n" the decoder accepts.
    writeBytes(file("text.amr"), "#!AMR-WB\nxxxx");
    writeBytes(file("header.amr"), "#!AMR\n");
    struct Case {
        const char* input;
        int wavToAmr;
    } wavCases[] = {{"16k.wav", 1}, {"empty.wav", 1}, {"missing.wav", 1}};
    for (const auto& c : wavCases) {
        EXPECT_EQ(AmrConverter::wavToAmr(file(c.input).c_str(), file("out.amr").c_str()), c.wavToAmr)
            << c.input;
        // A failed conversion leaves no output file behind.
        EXPECT_FALSE(std::filesystem::exists(file("out.amr"))) << c.input;
    }
    for (const char* input : {"text.amr", "header.amr", "missing.amr"}) {
        EXPECT_EQ(AmrConverter::amrToWav(file(input).c_str(), file("out.wav").c_str()), 0) << input;
        EXPECT_FALSE(std::filesystem::exists(file("out.wav"))) << input;
    }
}

TEST_F(AudioTest, RecorderTakesAsMuchSoundAsTheClockRan) {
    devices.input = [] { return std::make_unique<media::ToneSource>(); };
    auto recorder = media::AudioRecorder::create(file("rec.wav"), {});
    ASSERT_TRUE(recorder);
    ASSERT_TRUE((*recorder)->prepareToRecord());
    EXPECT_EQ(media::durationOfFile(file("rec.wav")), 0.0);
    (*recorder)->record();
    // 2.5 s of the manual clock at 8000 samples a second is 20000 samples.
    loop.advance(core::seconds(2.5));
    EXPECT_DOUBLE_EQ((*recorder)->currentTime(), 2.5);
    (*recorder)->stop();
    EXPECT_FALSE((*recorder)->isRecording());
    auto audio = media::readWav(file("rec.wav"));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->samples.size(), 20000u);
    EXPECT_GT(rms(audio->samples), 10000);
    // A second stop changes nothing.
    loop.advance(core::seconds(1));
    (*recorder)->stop();
    // The duration is still 2.5, so the later second and the second stop added nothing.
    EXPECT_EQ(media::durationOfFile(file("rec.wav")), 2.5);
}

TEST_F(AudioTest, RecorderWithoutInputRecordsSilenceAndSaysSoOnce) {
    for (int i = 0; i < 2; ++i) {
        auto recorder = media::AudioRecorder::create(file("rec.wav"), {});
        ASSERT_TRUE(recorder);
        (*recorder)->record();
        loop.advance(core::seconds(1));
    } // the recorder's end stops and writes it
    auto audio = media::readWav(file("rec.wav"));
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->samples.size(), 8000u);
    EXPECT_EQ(rms(audio->samples), 0.0);
    EXPECT_EQ(logCount("audio: no sound input"), 1);

    media::AudioRecorder::Settings stereo;
    stereo.numberOfChannels = 2;
    media::AudioRecorder::Settings wide;
    wide.sampleRate = 44100.0;
    media::AudioRecorder::Settings floating;
    floating.isFloat = true;
    // Stereo, 44.1 kHz and float settings are each refused by create.
    for (const auto& settings : {stereo, wide, floating})
        EXPECT_FALSE(media::AudioRecorder::create(file("x.wav"), settings));
}

class Finished : public media::AudioPlayerDelegate {
public:
    // Collects the ok flag of each finish callback, in order.
    void audioPlayerDidFinishPlaying(media::AudioPlayer&, bool ok) override { ends.push_back(ok); }
    std::vector<bool> ends;
};

TEST_F(AudioTest, PlayerEndsAfterTheFilesLengthThroughTheOutput) {
    auto output = std::make_shared<RecordingOutput>();
    devices.output = output;
    ASSERT_TRUE(media::writeWav(file("v.wav"), tone(1.5)));
    auto player = media::AudioPlayer::create(file("v.wav"));
    ASSERT_TRUE(player);
    auto delegate = std::make_shared<Finished>();
    (*player)->setDelegate(delegate);
    EXPECT_DOUBLE_EQ((*player)->duration(), 1.5);
    (*player)->play();
    EXPECT_TRUE((*player)->isPlaying());
    ASSERT_EQ(output->heard.size(), 1u);
    // The whole file, 1.5 s × 8000 = 12000 samples, goes to the output at once on play.
    EXPECT_EQ(output->heard[0].samples.size(), 12000u);
    loop.advance(core::seconds(1.4));
    EXPECT_TRUE(delegate->ends.empty());
    loop.advance(core::seconds(0.1));
    // The delegate fires only once the full 1.5 s has run, not at 1.4.
    EXPECT_EQ(delegate->ends, std::vector<bool>{true});
    EXPECT_FALSE((*player)->isPlaying());

    // Stopped before its end: the output stops, the delegate hears nothing.
    (*player)->play();
    loop.advance(core::seconds(0.5));
    (*player)->stop();
    loop.advance(core::seconds(5));
    EXPECT_EQ(delegate->ends.size(), 1u);
    // The second play got id 2 from RecordingOutput, and stop passes that id to the output.
    EXPECT_EQ(output->stopped.back(), 2u);
    EXPECT_FALSE(media::AudioPlayer::create(file("missing.wav")));
}

TEST_F(AudioTest, WithoutOutputSoundsAreRecordedAndTheLogSaysSoOnce) {
    ASSERT_TRUE(media::writeWav(file("v.wav"), tone(0.5)));
    auto player = media::AudioPlayer::create(file("v.wav"));
    ASSERT_TRUE(player);
    (*player)->play();
    media::SystemSound::play("/System/sound.caf");
    // Without an output the player logs its path and duration in devices.played instead of
    // sounding.
    EXPECT_EQ(devices.played, (std::vector<AudioDevices::Played>{{file("v.wav"), 0.5}}));
    EXPECT_EQ(media::SystemSound::requests().size(), 1u);
    // Two sounds went unheard, yet the warning appears once.
    EXPECT_EQ(logCount("audio: no sound output"), 1);

    // With an output the system sound is heard: a readable WAV as it is, else a chime.
    auto output = std::make_shared<RecordingOutput>();
    devices.output = output;
    media::SystemSound::play(file("v.wav"));
    media::SystemSound::play("/System/sound.caf");
    ASSERT_EQ(output->heard.size(), 2u);
    // The readable WAV is played as is: 0.5 s is 4000 samples. The unreadable path gets a
    // non-empty chime.
    EXPECT_EQ(output->heard[0].samples.size(), 4000u);
    EXPECT_GT(output->heard[1].samples.size(), 0u);
    // Every play call is recorded as a request, with or without an output, so all three count.
    EXPECT_EQ(media::SystemSound::requests().size(), 3u);
}

} // namespace
