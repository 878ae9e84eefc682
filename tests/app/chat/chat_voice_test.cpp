// Voice messages: hold-to-talk through the input bar's button on the manual clock with a
// generated tone as the microphone, the AMR upload, the fetch of received voice by key and
// playback with its length text. A small window stands where the conversation window
// forwards to ChatVoice.
#include "chat/ChartCell.h"
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/ChatVoice.h"
#include "chat/KeyBordVIew.h"
#include "common/widgets/Toast.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/AmrConverter.h"
#include "platform/media/AudioDevices.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/chat_fixture.h"

#include <filesystem>

using namespace school;

namespace {

using chat_test::ChatTest;
using foundation::Value;
using net::FakeHttpTransport;

// Takes the place of the conversation window: it forwards the bar's record begin and finish to
// ChatVoice and keeps each ChatVoice host callback in a plain vector that the tests read back
// afterwards.
class VoiceWindow : public ui::ViewController,
                    public KeyBordVIewDelegate,
                    public KeyBordVIewRecordDelegate,
                    public ChatVoiceHost {
public:
    void talkBtnClick(ui::TextView&) override {}
    void chatToolShow(ui::Button&) override {}
    void chatToolHide() override {}
    // Relies on voice being assigned, which the fixture does before the bar is given this window
    // as both of its delegates.
    void beginRecord() override { voice->beginRecord(); }
    void finishRecord() override { voice->finishRecord(); }

    // The window's own view is the host, so the too-short notice is expected to become a subview
    // of this view.
    std::shared_ptr<ui::View> voiceHostView() override { return view(); }
    // The local echo of a recording: content is the recording stamp, and the tests expect a msgId
    // that begins with '-' and a 32-character hash.
    void showOwnVoice(const std::string& stamp, const std::string& msgId, const std::string& hash) override {
        shown.push_back({stamp, msgId, hash});
    }
    // Called only after a successful upload; the tests check that msgId and hash match the earlier
    // echo, so both calls describe one message.
    void sendVoiceKey(const std::string& key, const std::string& msgId, const std::string& hash) override {
        sent.push_back({key, msgId, hash});
    }
    // Rows are kept in call order; a received voice that finishes fetching asks for its row to be
    // reloaded once.
    void reloadVoiceRow(const ui::IndexPath& indexPath) override { reloaded.push_back(indexPath); }

    // content holds the stamp in shown and the upload key in sent.
    struct Message {
        std::string content, msgId, hash;
    };
    std::shared_ptr<ChatVoice> voice;
    std::vector<Message> shown;
    std::vector<Message> sent;
    std::vector<ui::IndexPath> reloaded;
};

class Voice : public ChatTest {
protected:
    // The order matters: the user's uid, ssid and folder come first, then the fake microphone and
    // HTTP answers, then the window is put on screen. ChatVoice must exist before the notification
    // observer and the bar's delegates can reach it.
    Voice() {
        user->identity().uid = "7";
        user->setSsid("voice-session-1");
        // The user's folder is documents/7; it is created here because converted recordings are
        // moved into it under their stamp.
        user->paths().dbDir = foundation::Paths::documentsDirectory() + "/7";
        EXPECT_TRUE(foundation::FileManager::createDirectories(user->paths().dbDir));
        // The factory is called for each input that is opened, so every recording starts from a
        // fresh generated tone.
        media::AudioDevices::current().input = [] { return std::make_unique<media::ToneSource>(); };
        // "/upload" answers with uploadKey, and every other path goes to served(). A test that
        // replaces the responder also loses the file server.
        http->setResponder([this](const FakeHttpTransport::Request& request) {
            if (request.path() == "/upload")
                return FakeHttpTransport::json(Value::object({{"key", uploadKey}}));
            return served(request);
        });
        window->setRootViewController(screen);
        driver->settle();
        // ChatVoice is made with this window as its host and with the bar; the window was made
        // root and settled just before.
        screen->voice = ChatVoice::create(screen, bar);
        // The window observes the bar's press while it is on screen.
        foundation::NotificationCenter::defaultCenter().addObserver(
            token, "SpeekBtnpress",
            [this](const foundation::Notification&) { screen->voice->SpeekBtnpress(); });
        // The window is passed twice, as the bar's delegate and as its record delegate, so
        // beginRecord and finishRecord reach ChatVoice.
        bar->textViewShowView(screen, screen);
        screen->voice->viewAddPanGesture();
        driver->settle();
        // Tapping the voice button switches the bar to hold-to-talk; laying it out gives speakBtn
        // real bounds before speakCentre reads them.
        driver->tap(bar->voiceBtn);
        bar->mBackView->layoutIfNeeded();
    }

    // The file server: "<key>" with credentials answers from the shared address; that address
    // answers the AMR bytes of `voices`.
    net::HttpResponse served(const FakeHttpTransport::Request& request) {
        // The text after the last '/' is the name: "/shared/abc" and "/abc" both give "abc". With
        // no '/', npos + 1 wraps to 0 and the whole path is kept.
        const std::string name = request.path().substr(request.path().rfind('/') + 1);
        net::HttpResponse response;
        // rfind with position 0 tests the prefix. A name missing from voices fails like a 404.
        if (request.path().rfind("/shared/", 0) == 0) {
            auto found = voices.find(name);
            if (found == voices.end()) return FakeHttpTransport::transportFailure("HTTP 404");
            response.body = found->second;
            return response;
        }
        // Any other path answers with an empty body whose final URL is the shared address. The
        // received-voice test checks that the credentialed request and the shared one are each
        // made once.
        response.finalUrl = "http://127.0.0.1:9/shared/" + name;
        return response;
    }

    // The centre of the speak button, converted against no view, is the point that the window's
    // touch calls take.
    ui::Point speakCentre() const {
        return bar->speakBtn->convertPoint(bar->speakBtn->bounds().center(), nullptr);
    }
    // The finger is lifted where it went down, so no slide counts. Settling afterwards lets the
    // conversion and the upload callbacks run.
    void hold(double seconds) {
        window->touchDown(speakCentre());
        driver->advance(seconds);
        window->touchUp(speakCentre());
        driver->settle();
    }
    // Only files named "rec_" at the top of documents are listed; the iterator does not descend,
    // so files moved into the user's folder are not counted.
    std::vector<std::string> recordings() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(foundation::Paths::documentsDirectory()))
            if (entry.path().filename().string().rfind("rec_", 0) == 0) out.push_back(entry.path().string());
        return out;
    }
    // Only requests that carry a form are uploads; voice fetches have none.
    std::vector<FakeHttpTransport::Request> uploads() const {
        std::vector<FakeHttpTransport::Request> out;
        for (const auto& r : http->requests())
            if (r.form) out.push_back(r);
        return out;
    }
    // The sample count is seconds × 8000: 2.4 s gives 19200 samples.
    static std::string amrOf(double seconds) {
        media::ToneSource tone(300);
        media::PcmAudio audio;
        audio.samples = tone.take(std::size_t(seconds * 8000));
        return media::AmrConverter::encode(audio).value();
    }

    // Identifies the observer added in the constructor.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::shared_ptr<VoiceWindow> screen = std::make_shared<VoiceWindow>();
    std::shared_ptr<KeyBordVIew> bar = std::make_shared<KeyBordVIew>();
    // The key the upload answers with; the first test expects exactly this key in sendVoiceKey.
    std::string uploadKey = "0a1b2c3d4e5f60718293a4b5";
    // Maps a key to the bytes served at /shared/<key>; a key that is missing answers 404.
    std::map<std::string, std::string> voices;
};

TEST_F(Voice, AHoldOfThreeSecondsIsRecordedConvertedUploadedAndSent) {
    hold(3.0);
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    const auto& form = *sent[0].form;
    EXPECT_EQ(form.fields, (std::vector<std::pair<std::string, std::string>>{{"location", "audio"},
                                                                             {"ssid", "voice-session-1"}}));
    ASSERT_TRUE(form.file);
    EXPECT_EQ(form.file->fieldName, "filename");
    EXPECT_EQ(form.file->fileName, "upload.amr");
    // 3 s at 12.2 kbit/s: the header and 150 frames of 32 bytes.
    EXPECT_EQ(form.file->bytes.size(), 6u + 150 * 32);
    EXPECT_EQ(net::headerValue(sent[0].options.headers, "Authorization"),
              net::basicAuthorization("ssid", "voice-session-1").second);

    ASSERT_EQ(screen->shown.size(), 1u);
    const auto& own = screen->shown[0];
    EXPECT_EQ(own.content.size(), 17u); // the recording stamp
    EXPECT_EQ(own.msgId.front(), '-');
    EXPECT_EQ(own.hash.size(), 32u);
    ASSERT_EQ(screen->sent.size(), 1u);
    EXPECT_EQ(screen->sent[0].content, uploadKey);
    EXPECT_EQ(screen->sent[0].msgId, own.msgId);
    EXPECT_EQ(screen->sent[0].hash, own.hash);

    // The files moved to the user's folder under the stamp; the recording is gone.
    EXPECT_DOUBLE_EQ(media::durationOfFile(user->paths().dbDir + "/" + own.content + ".wav"), 3.0);
    EXPECT_TRUE(foundation::FileManager::exists(user->paths().dbDir + "/" + own.content + ".amr"));
    EXPECT_TRUE(recordings().empty());
    EXPECT_EQ(screen->voice->wavTime(own.content), "3.0\"");
    EXPECT_FALSE(screen->voice->isGes);
    EXPECT_TRUE(screen->voice->allowTouch);
    EXPECT_EQ(media::AudioDevices::current().category, media::AudioSession::kCategoryPlayAndRecord);
}

TEST_F(Voice, ShortAndCancelledHoldsSendNothingAndLeaveNoFile) {
    // Half a second is too short to send: the notice appears and touches are blocked until it goes
    // away after another half second.
    hold(0.5);
    ASSERT_TRUE(screen->voice->timelittleView);
    EXPECT_EQ(screen->voice->timelittleView->superview(), screen->view().get());
    EXPECT_FALSE(screen->voice->allowTouch);
    driver->advance(0.5);
    EXPECT_FALSE(screen->voice->timelittleView);
    EXPECT_TRUE(screen->voice->allowTouch);

    // Slide up more than 15 points, lift over the centre: cancelled.
    const ui::Point start = speakCentre();
    window->touchDown(start);
    driver->advance(2.0);
    const ui::Point centre = screen->view()->convertPoint(screen->view()->bounds().center(), nullptr);
    for (int step = 1; step <= 5; ++step)
        window->touchMove(
            {start.x + (centre.x - start.x) * step / 5, start.y + (centre.y - start.y) * step / 5});
    // The finger image is shown while the touch is over the cancelling area, and it goes away on
    // lift.
    ASSERT_TRUE(screen->voice->speakingimageView);
    EXPECT_EQ(screen->voice->speakingimageView->image(), graphics::Image::named("chat_sound_finger"));
    window->touchUp(centre);
    driver->settle();
    EXPECT_FALSE(screen->voice->speakingimageView);
    EXPECT_FALSE(screen->voice->isGes);
    EXPECT_EQ(bar->seconds(), 1) << "the bar's tick was ended";

    // Five more seconds let any delayed work run, so the empty results below also rule out a late
    // send.
    driver->advance(5);
    EXPECT_TRUE(uploads().empty());
    EXPECT_TRUE(screen->shown.empty());
    EXPECT_TRUE(recordings().empty());
    EXPECT_TRUE(std::filesystem::is_empty(user->paths().dbDir));
    EXPECT_TRUE(anyLogContains("放弃发送"));
}

TEST_F(Voice, ASlideLiftedAwayFromTheCentreStillSends) {
    const ui::Point start = speakCentre();
    window->touchDown(start);
    driver->advance(1.5);
    // Four 10-point steps move the touch 40 points straight up, which is past the slide threshold
    // but away from the centre, so lifting there still sends.
    for (int step = 1; step <= 4; ++step)
        window->touchMove({start.x, start.y - 10.0 * step});
    window->touchUp({start.x, start.y - 40});
    driver->settle();
    EXPECT_TRUE(anyLogContains("准许发送"));
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(screen->shown.size(), 1u);
}

TEST_F(Voice, AFailedUploadSaysSoAndSendsNothing) {
    // Every request fails, including the upload.
    http->setResponder(
        [](const FakeHttpTransport::Request&) { return FakeHttpTransport::transportFailure(); });
    hold(2.0);
    EXPECT_EQ(screen->shown.size(), 1u) << "the message waits for its time-out";
    EXPECT_TRUE(screen->sent.empty());
    EXPECT_TRUE(loggedStartingWith("chatWindow--上传错误: "));
    EXPECT_EQ(Toast::toastsOn(*screen->view()).size(), 1u);

    // An answer without a key cannot be sent either.
    http->setResponder(
        [](const FakeHttpTransport::Request&) { return FakeHttpTransport::json(Value::object({})); });
    driver->advance(1);
    hold(2.0);
    EXPECT_TRUE(screen->sent.empty());
}

TEST_F(Voice, AReceivedVoiceIsFetchedOnceDecodedAndPlayedWithItsLength) {
    const std::string key = "5f1e2d3c4b5a69788796a5b4";
    voices[key] = amrOf(2.4);
    auto message = std::make_shared<ChartMessage>();
    message->content = key;
    auto frame = std::make_shared<ChartCellFrame>();
    frame->chartCellMsgType = "2";
    frame->setChartMessage(message);
    auto cell = ChartCell::create("cell");
    cell->setCellFrame(frame);
    window->addSubview(cell);
    driver->settle();
    auto& voice = *screen->voice;

    // A key with no converted file reports zero length.
    EXPECT_EQ(voice.wavTime(key), "0.0\"");
    // The second display comes before any settle, while the first fetch is still under way, and
    // must not start another fetch.
    voice.willDisplayCell(*cell, *frame, {0, 3});
    voice.willDisplayCell(*cell, *frame, {0, 3});
    driver->settle();
    ASSERT_EQ(http->count("/" + key), 1u) << "one fetch while it is under way";
    EXPECT_EQ(http->count("/shared/" + key), 1u);
    for (const auto& request : http->requests()) {
        if (request.path() == "/" + key) {
            EXPECT_TRUE(net::headerValue(request.options.headers, "Authorization"));
        }
        if (request.path() == "/shared/" + key) {
            EXPECT_FALSE(net::headerValue(request.options.headers, "Authorization"))
                << "no credentials elsewhere";
        }
    }
    EXPECT_EQ(screen->reloaded, std::vector<ui::IndexPath>{ui::IndexPath({0, 3})});
    // Once the fetch is done, the row's flag, keyed by the row number as text, is cleared.
    EXPECT_EQ(voice.dFlagDic["3"], false);
    EXPECT_EQ(voice.wavTime(key), "2.4\"");

    // Shown again with its file there: nothing more is fetched.
    voice.willDisplayCell(*cell, *frame, {0, 3});
    driver->settle();
    EXPECT_EQ(http->count("/" + key), 1u);

    // A tap plays it, a second tap stops it; played through, the end is told.
    voice.tapContent(*cell, key);
    EXPECT_EQ(voice.playContent, key);
    EXPECT_TRUE(media::AudioDevices::current().proximityMonitoringEnabled);
    EXPECT_EQ(media::AudioDevices::current().category, media::AudioSession::kCategoryPlayback);
    EXPECT_TRUE(cell->wavImageView()->isAnimating());
    voice.tapContent(*cell, key);
    EXPECT_FALSE(voice.playContent);
    EXPECT_FALSE(cell->wavImageView()->isAnimating());
    EXPECT_FALSE(media::AudioDevices::current().proximityMonitoringEnabled);
    // A third tap plays the voice to its end; after 2.4 s the player is released. Both started
    // plays appear in played, the stopped one and the full one.
    voice.tapContent(*cell, key);
    EXPECT_TRUE(voice.player && voice.player->isPlaying());
    driver->advance(2.4);
    EXPECT_FALSE(voice.player);
    EXPECT_FALSE(voice.playContent);
    EXPECT_TRUE(anyLogContains("audio: no sound output"));
    EXPECT_EQ(media::AudioDevices::current().played.size(), 2u);
}

// No hold records more than a minute: a longer voice file is not converted (a 10 MiB one would
// become a 100 MB WAV as soon as its row shows), nor are bytes that are no AMR.
TEST_F(Voice, AReceivedVoiceLongerThanAnyRecordingIsNotConverted) {
    // Frames of 20 ms as the encoder writes them, without encoding a minute of sound.
    const auto frames = [](int n) {
        // Each frame takes 20 ms, so 3000 frames make 60 s and 3100 make 62 s. The 6-byte header
        // is the one the first test counts.
        return "#!AMR\n" + std::string(static_cast<std::size_t>(n) * 32, '\x3C');
    };
    const struct {
        const char* key;
        std::string bytes;
        bool converted;
    } cases[] = {
        {"a1minute", frames(3000), true},
        {"a62seconds", frames(3100), false},
        {"notamr", std::string(64, 'x'), false},
    };
    auto& voice = *screen->voice;
    int row = 0;
    // Each case gets its own row and key, so the fetch count and the converted files of one case
    // stay apart from the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        voices[c.key] = c.bytes;
        auto message = std::make_shared<ChartMessage>();
        message->content = c.key;
        auto frame = std::make_shared<ChartCellFrame>();
        frame->chartCellMsgType = "2";
        frame->setChartMessage(message);
        auto cell = ChartCell::create("cell");
        voice.willDisplayCell(*cell, *frame, {0, row++});
        driver->settle();
        EXPECT_EQ(http->count(std::string("/shared/") + c.key), 1u);
        EXPECT_EQ(foundation::FileManager::exists(*ChatVoice::wavPathFor(c.key)), c.converted);
        EXPECT_EQ(foundation::FileManager::exists(*ChatVoice::amrPathFor(c.key)), c.converted);
    }
}

TEST_F(Voice, KeysThatCouldNameAnotherFileAreRefused) {
    const struct {
        std::string key;
        bool allowed;
    } cases[] = {{"0a1b2c", true},    {"v.1_x-2", true}, {"../../etc/passwd", false},
                 {"a/b", false},      {"", false},       {"a b", false},
                 {"key%2F..", false}, {"ключ", false},   {std::string("a\0b", 3), false}};
    // Among the cases, a key is refused if it is empty or contains a slash, a space, a percent
    // sign, non-ASCII text or an embedded NUL.
    for (const auto& c : cases)
        EXPECT_EQ(ChatVoice::fileNameForKey(c.key).has_value(), c.allowed) << c.key;

    // A refused key goes through display and tap without any request, player or length.
    auto message = std::make_shared<ChartMessage>();
    message->content = "../../escape";
    auto frame = std::make_shared<ChartCellFrame>();
    frame->chartCellMsgType = "2";
    frame->setChartMessage(message);
    auto cell = ChartCell::create("cell");
    screen->voice->willDisplayCell(*cell, *frame, {0, 0});
    screen->voice->tapContent(*cell, "../../escape");
    driver->settle();
    EXPECT_TRUE(http->requests().empty());
    EXPECT_FALSE(screen->voice->player);
    EXPECT_EQ(screen->voice->wavTime("../../escape"), "0.0\"");
}

} // namespace
