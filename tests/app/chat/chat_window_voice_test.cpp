// Voice in the conversation window: a hold on its input bar records (a tone for the
// microphone), uploads the AMR and sends the key over the long connection; the row shows
// with its length, the acknowledgement gives it its key, and a failed voice message is
// uploaded again from its stored AMR.
#include "chat_window_fixture.h"
#include "platform/graphics/Image.h"
#include "platform/media/AudioDevices.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace chat_window_test {
namespace {

using school::ChatWindowViewController;

// Voice tests on ChatWindowFixture. SetUp gives each recording a tone source in place of the
// microphone and answers only the /upload path, recording every upload. The other paths fail in
// transport. The answer is read from uploadAnswer when the request comes, so a test sets that
// field before a hold or a retry to make the upload fail or succeed. hold switches the bar to
// voice input if needed, presses the speak button at its centre for the given seconds and releases
// it.
class ChatVoiceWindow : public ChatWindowFixture {
protected:
    void SetUp() override {
        ChatWindowFixture::SetUp();
        media::AudioDevices::current().input = [] { return std::make_unique<media::ToneSource>(); };
        http->setResponder([this](const net::FakeHttpTransport::Request& r) {
            if (r.path() != "/upload") return net::FakeHttpTransport::transportFailure("not found");
            uploads.push_back(r);
            // Read on each request, so changing uploadAnswer between holds changes only the later
            // uploads.
            return uploadAnswer;
        });
    }
    void hold(double seconds) {
        // voiceBtn is tapped only while the speak button is hidden, so a second hold in the same
        // window does not tap it again.
        if (bar()->speakBtn->isHidden()) {
            ASSERT_TRUE(driver->tap(bar()->voiceBtn));
        }
        // Lays the bar out before its frame is read, so the centre matches what is on screen.
        bar()->mBackView->layoutIfNeeded();
        // Converting to nullptr gives window coordinates, which touchDown expects.
        const ui::Point centre = bar()->speakBtn->convertPoint(bar()->speakBtn->bounds().center(), nullptr);
        window->touchDown(centre);
        driver->advance(seconds);
        window->touchUp(centre);
        driver->settle();
    }

    std::vector<net::FakeHttpTransport::Request> uploads;
    net::HttpResponse uploadAnswer = net::FakeHttpTransport::json(Value::object({{"key", "0a1b2c3d"}}));
};

TEST_F(ChatVoiceWindow, AHoldIsSentAsAVoiceMessageAndTakesItsKeyOnAcknowledgement) {
    auto chat = open("2001");
    hold(3.0);
    ASSERT_EQ(uploads.size(), 1u);
    // The first form field names the upload location as audio.
    EXPECT_EQ(uploads[0].form->fields[0], (std::pair<std::string, std::string>{"location", "audio"}));
    const auto sent = chatWrites();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload["msgType"], Value(2));
    EXPECT_EQ(sent[0].payload["content"], Value("0a1b2c3d"));

    ASSERT_EQ(chat->rowCount(), 1u);
    auto frame = chat->cellFrame(0);
    EXPECT_EQ(frame->chartCellMsgType, "2");
    // Before the acknowledgement, the row's content is a local stamp, not the server key.
    const std::string stamp = frame->chartMessage()->content;
    // The duration label is built from the hold: 3 seconds gives 3.0".
    EXPECT_EQ(cellAt(*chat, 0)->time, "3.0\"");
    auto rows = rowsWith(2001);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["msgType"].integerValue(), 2);
    // The stored row waits with state "2" until the acknowledgement arrives.
    EXPECT_EQ(rows[0]["isSuccess"], Value("2"));

    // The acknowledgement swaps the stamp for the uploaded key, both in the frame and in Msg.
    acknowledge(sent[0].payload["hash"].text(), 9600);
    EXPECT_EQ(frame->chartMessage()->content, "0a1b2c3d");
    EXPECT_EQ(rowsWith(2001)[0]["content"], Value("0a1b2c3d"));
    EXPECT_NE(stamp, "0a1b2c3d");
}

TEST_F(ChatVoiceWindow, AFailedVoiceMessageIsUploadedAgainFromItsStoredRecording) {
    uploadAnswer = net::FakeHttpTransport::transportFailure();
    auto chat = open("2001");
    hold(2.0);
    // A failed upload sends nothing over the connection.
    EXPECT_TRUE(chatWrites().empty());
    // After kTimeoutSeconds, the unsent row becomes failed.
    loop.advance(core::seconds(school::ChartSendTimeouts::kTimeoutSeconds));
    driver->settle();
    ASSERT_EQ(chat->cellFrame(0)->isSuccess, "2");

    uploadAnswer = net::FakeHttpTransport::json(Value::object({{"key", "9f8e7d"}}));
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell && !cell->repeatBtn->isHidden());
    ASSERT_TRUE(driver->tap(cell->repeatBtn));
    ASSERT_TRUE(driver->pressAlertButton(0));
    driver->settle();
    ASSERT_EQ(uploads.size(), 2u);
    // The retry uploads the same bytes as the first try, read from the stored recording.
    EXPECT_EQ(uploads[1].form->file->bytes, uploads[0].form->file->bytes);
    const auto sent = chatWrites();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload["content"], Value("9f8e7d"));
}

TEST_F(ChatVoiceWindow, LeavingTheWindowOrTheAppStopsAPlayback) {
    auto chat = open("2001");
    hold(1.5);
    const std::string stamp = chat->cellFrame(0)->chartMessage()->content;
    auto cell = cellAt(*chat, 0);
    // Calling chartCell with the row's stamp starts playback; the "audioPlayerStop" notification
    // clears playContent.
    chat->chartCell(*cell, stamp);
    ASSERT_TRUE(chat->voice()->playContent);
    foundation::NotificationCenter::defaultCenter().post("audioPlayerStop");
    EXPECT_FALSE(chat->voice()->playContent);
    chat->chartCell(*cell, stamp);
    ASSERT_TRUE(chat->voice()->player->isPlaying());
    // Leaving the window stops the player.
    leave();
    EXPECT_FALSE(chat->voice()->player->isPlaying());
}

TEST_F(ChatVoiceWindow, TheRightButtonsMenuStopsAPlayback) {
    auto chat = open("2001");
    hold(1.5);
    const std::string stamp = chat->cellFrame(0)->chartMessage()->content;
    chat->chartCell(*cellAt(*chat, 0), stamp);
    ASSERT_TRUE(chat->voice()->player->isPlaying());
    // Opening the right button's menu stops playback and clears playContent.
    chat->showLookOrDelete();
    driver->settle();
    EXPECT_FALSE(chat->voice()->player->isPlaying());
    EXPECT_FALSE(chat->voice()->playContent);
}

TEST_F(ChatVoiceWindow, AFailedPictureUploadTakesTheHoldsPictureOffTheScreen) {
    uploadAnswer = net::FakeHttpTransport::transportFailure();
    auto chat = open("2001");
    // A hold under way (the speaking picture up) while a picture's upload fails.
    ASSERT_TRUE(driver->tap(bar()->voiceBtn));
    bar()->mBackView->layoutIfNeeded();
    const ui::Point centre = bar()->speakBtn->convertPoint(bar()->speakBtn->bounds().center(), nullptr);
    window->touchDown(centre);
    driver->advance(0.5);
    // The hold is still under way, so the speaking picture is on screen.
    ASSERT_TRUE(chat->voice()->speakingimageView);
    ASSERT_TRUE(chat->voice()->speakingimageView->superview());
    // The picture's upload fails through the same /upload responder.
    chat->postData(graphics::Image::create(40, 30, 1.0, graphics::Color::white()), "10001", "hash-1");
    driver->settle();
    ASSERT_EQ(uploads.size(), 1u) << "the picture's upload, refused";
    // The failure clears the speaking picture even though the finger is still down.
    EXPECT_FALSE(chat->voice()->speakingimageView) << "no speaking picture is left behind";
    window->touchUp(centre);
    driver->settle();
}

} // namespace
} // namespace chat_window_test
