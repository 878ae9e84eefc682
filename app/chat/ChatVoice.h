#pragma once

#include "platform/foundation/Value.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/ui/IndexPath.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace core {
class Timer;
}
namespace ui {
class ImageView;
class PanGestureRecognizer;
struct Touch;
class View;
} // namespace ui

namespace school {

class ChartCell;
class ChartCellFrame;
class KeyBordVIew;

// What the voice side needs of its conversation window.
class ChatVoiceHost {
public:
    virtual ~ChatVoiceHost() = default;
    // The window's view: the speaking pictures stand in its middle, the toasts on it.
    virtual std::shared_ptr<ui::View> voiceHostView() = 0;
    // Shows the own voice message (content the recording stamp) with its spinner, stores its
    // Msg and UID rows as not acknowledged ("2") and scrolls to it.
    virtual void showOwnVoice(const std::string& stamp, const std::string& msgId,
                              const std::string& hash) = 0;
    // Sends the uploaded file's key as a voice message ("2") with the message's id and hash.
    virtual void sendVoiceKey(const std::string& key, const std::string& msgId, const std::string& hash) = 0;
    // Redraws one row of the conversation (its voice file has arrived).
    virtual void reloadVoiceRow(const ui::IndexPath& indexPath) = 0;
};

// The voice messages of one conversation window: hold-to-talk recording into a WAV file
// (slide up and lift over the centre to cancel; under 1.0 s is too short), the AMR
// conversion and upload ("audio"), the fetch of the voice files of rows coming into view
// (by key, with the session's credentials, then again from the address that answered) and
// their playback with the bubble's animation. The window owns it and forwards the input
// bar's holds, the cells' taps and the rows about to show.
//
// Files: the recording in the documents folder as "rec_<yyyyMMddHHmmss>.wav", the sent
// message's AMR and WAV in the user's folder under the recording stamp, a received (or
// acknowledged) message's under its file key. Only keys made of letters, digits, ".", "_"
// and "-" name files; others are refused. Recordings of cancelled and too-short holds are
// removed. Main thread only; the player's and the pictures' timers are owned here.
class ChatVoice : public media::AudioPlayerDelegate, public std::enable_shared_from_this<ChatVoice> {
public:
    static constexpr double kMinimumSeconds = 1.0;
    static constexpr double kSlideUp = -15.0;
    static constexpr double kCancelHalfSide = 75.0;
    static constexpr double kPictureSide = 150.0;
    // The input bar ends a hold at its 60th one-second tick; the recording may run a tick
    // past it. A received voice file longer than this is not converted.
    static constexpr double kLongestVoiceSeconds = 61.0;

    static std::shared_ptr<ChatVoice> create(const std::shared_ptr<ChatVoiceHost>& host,
                                             const std::shared_ptr<KeyBordVIew>& keyboard);

    // The file name a voice key may give, or nothing for a key that could leave the folder.
    static std::optional<std::string> fileNameForKey(const std::string& key);
    // "%@/%@.wav" and "%@/%@.amr" in the user's folder; nothing for a refused key.
    static std::optional<std::string> wavPathFor(const std::string& content);
    static std::optional<std::string> amrPathFor(const std::string& content);

    // --- Hold-to-talk
    // Each appearance of the window: idle again, a new pan recogniser on the host's view.
    void viewAddPanGesture();
    bool gestureRecognizerShouldReceiveTouch(const ui::Touch& touch) const;
    void SpeekBtnpress();
    void deleteTimelittleView();
    void beginRecord();
    void changeImageviewOfSpeaking();
    void whereSwip(ui::PanGestureRecognizer& pan);
    void speakingImageViewChangeImage();
    void finishRecord();
    void wait();

    // --- Upload and send
    void pstData(const foundation::Data& amr, const std::string& msgId, const std::string& hash);
    void sendMsgWithWavKey(const std::string& key, const std::string& msgId, const std::string& hash);

    // --- Pre-download and playback
    // A row about to show: fetches its voice file when it has none, and animates the row
    // whose message plays.
    void willDisplayCell(ChartCell& cell, const ChartCellFrame& frame, const ui::IndexPath& indexPath);
    void downloadWav(const std::string& key, const ui::IndexPath& indexPath);
    // A tap on a voice bubble.
    void tapContent(ChartCell& cell, const std::string& content);
    void avPlay(const std::string& content);
    void initPlayer();
    void audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool successfully) override;
    void audioPlayerStop();
    // Takes the hold's speaking (or release-finger) picture off the screen.
    void removeSpeakingPicture();
    // The length text of a voice bubble: "3.5\"" (60.0 past 59 s, 0.0 without a file).
    std::string wavTime(const std::string& content) const;

    // State the window and tests read.
    bool recording = false;
    bool isGes = false;
    bool allowTouch = true;
    bool stop = false;
    std::string fileName;
    std::string filePath;
    std::optional<std::string> playContent;
    std::optional<std::string> avContent;
    // Row number as text -> a fetch is under way (or failed: not tried again).
    std::map<std::string, bool> dFlagDic;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture;
    std::shared_ptr<ui::ImageView> speakingimageView;
    std::shared_ptr<ui::ImageView> timelittleView;
    std::unique_ptr<media::AudioRecorder> recorder;
    std::shared_ptr<media::AudioPlayer> player;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    ChatVoice(Token, const std::shared_ptr<ChatVoiceHost>& host,
              const std::shared_ptr<KeyBordVIew>& keyboard);
    ~ChatVoice() override;

private:
    std::shared_ptr<ui::ImageView> makePicture(const std::string& name) const;
    void stopAnimatingVoiceView();
    void stopPlayer();
    void removeRecording();
    void fetchVoice(const std::string& key, const std::string& url, const ui::IndexPath& indexPath);
    void toast(const std::string& text, double duration, const char* position) const;

    std::weak_ptr<ChatVoiceHost> m_host;
    std::weak_ptr<KeyBordVIew> m_keyboard;
    // The sound icon of the one bubble that animates, so that playback can stop it.
    std::weak_ptr<ui::ImageView> m_animatingVoiceView;
};

} // namespace school
