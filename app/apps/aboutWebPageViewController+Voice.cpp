// The page's voice: a recording over a full-screen overlay ("startRecord"), playing a voice
// file of the page ("playVoice", "stopVoice").
#include "apps/aboutWebPageViewController.h"
#include "common/images/SessionAuthorization.h"
#include "common/requests/HttpManager.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/session/WebVoiceFiles.h"
#include "common/widgets/TextHelpers.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/media/AmrConverter.h"
#include "platform/media/AudioDevices.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/PcmAudio.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace school {

using foundation::format;
using foundation::Value;
using Page = aboutWebPageViewController;

namespace {

// The types a page's voice download takes (its parameters aside); an answer of any other type,
// or of none, fails as the download's own check would.
bool isPageVoiceType(std::string type) {
    // Parameters after ';' are dropped, trailing spaces are trimmed, and the rest is compared in
    // lowercase. For example, "Audio/WAV ; x=1" becomes "audio/wav" and passes. An empty type
    // fails.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    type = foundation::text::asciiLowercase(type);
    return type == "application/octet-stream" || type == "image/jpeg" || type == "application/json" ||
           type == "audio/wav";
}

} // namespace

// --- Recording

void Page::initRecord() {
    // Built once, from viewDidLoad. The overlay is not shown until startAfterDel adds it to the
    // key window. The layout scales by width/320; on a 375-wide screen s≈1.17, which puts the
    // buttons at y≈445.
    const ui::Size screen = ui::Screen::main().size();
    const double s = screen.width / 320;
    m_backView = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    m_backView->setBackgroundColor(ui::Color{0, 0, 0, 0.5});
    m_backView->setTag(kRecordOverlayTag);
    std::weak_ptr<Page> weak = sharedAs<Page>();
    auto cancel = ui::Button::create(ui::ButtonType::Custom, {60 * s, 380 * s, 60 * s, 30 * s});
    cancel->setTitle("取消");
    cancel->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->cancelRecord();
    });
    auto confirm = ui::Button::create(ui::ButtonType::Custom, {200 * s, 380 * s, 60 * s, 30 * s});
    confirm->setTitle("确定");
    confirm->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->sendRecord();
    });
    auto picture = ui::ImageView::create({screen.width / 2 - 120 * s, 120 * s, 240 * s, 240 * s});
    picture->setImage(graphics::Image::named("ic_sound.png"));
    m_label = std::make_shared<ui::Label>(ui::Rect{40 * s, 360 * s, 240 * s, 20 * s});
    m_label->setBackgroundColor(ui::Color::clear());
    m_label->setTextColor(ui::Color::white());
    m_label->setTextAlignment(ui::TextAlignment::Center);
    m_backView->addSubview(cancel);
    m_backView->addSubview(confirm);
    m_backView->addSubview(picture);
    m_backView->addSubview(m_label);
}

// Stops any playback and any earlier recording; stopRecorder also deletes that recording's file.
// It then cancels both timers, keeps the new callback, and begins only after kRecordStartDelay
// seconds.
void Page::startRecord(const Value&, const Respond& respond) {
    // A recording under way gives way to the new call; its own call hears nothing.
    stopPlayer();
    stopRecorder();
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    if (m_delayT) m_delayT->invalidate();
    m_recordRespond = respond;
    m_delayT = core::Timer::scheduled(core::seconds(kRecordStartDelay), false, sharedAs<Page>(),
                                      [this](core::Timer&) { startAfterDel(); });
}

// Starts the recorder, lays the overlay over the key window, and counts seconds from 1 with a
// repeating one-second timer.
void Page::startAfterDel() {
    if (m_delayT) m_delayT->invalidate();
    m_delayT.reset();
    beginRecord();
    if (auto* window = ui::Application::shared().keyWindow(); window && m_backView) {
        m_backView->setFrame(window->bounds());
        window->addSubview(m_backView);
    }
    m_timeAccount = 1;
    m_timer = core::Timer::scheduled(core::seconds(1.0), true, sharedAs<Page>(),
                                     [this](core::Timer&) { addSecd(); });
}

void Page::beginRecord() {
    auto session = media::AudioSession::sharedInstance();
    session.setCategory(media::AudioSession::kCategoryPlayAndRecord);
    session.setActive(true);
    // The timestamp plus 8 random hex digits keeps two recordings within one second apart.
    m_fileName = format("rec_%@_%@.wav", foundation::formatCurrentDate("yyyyMMddHHmmss"),
                        crypto::hex(crypto::randomBytes(4)));
    m_filePath = documentPathWith(Value(m_fileName));
    // The path is registered before the recorder is made, so it is registered even when recording
    // fails to start.
    keepVoiceFile(m_filePath);
    auto made = media::AudioRecorder::create(m_filePath, {});
    // If the recorder cannot be made, the overlay still shows and m_recorder stays empty.
    // finishRecord then ends without answering.
    if (!made) {
        core::Log::line(format("recording not started: %@", made.error().message));
        return;
    }
    m_recorder = std::move(made).value();
    m_recorder->prepareToRecord();
    m_recorder->setMeteringEnabled(true);
    m_recorder->record();
}

void Page::addSecd() {
    // The label shows the count before it is incremented, so the first tick shows 1".
    if (m_label) m_label->setText(format("%d\"", m_timeAccount));
    ++m_timeAccount;
}

// Run by the confirm button. It hides the overlay and stops both timers before finishing.
void Page::sendRecord() {
    if (m_delayT) m_delayT->invalidate();
    m_delayT.reset();
    if (m_backView) m_backView->removeFromSuperview();
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    finishRecord();
}

void Page::finishRecord() {
    // The callback is moved out first, so every path below leaves m_recordRespond empty, whether
    // or not it answers.
    Respond respond = std::move(m_recordRespond);
    m_recordRespond = nullptr;
    m_timeAccount = 1;
    if (m_label) m_label->setText("");
    if (!m_recorder) return;
    m_recorder->stop();
    m_recorder.reset();
    const double seconds = media::durationOfFile(m_filePath);
    core::Log::line(format("audioDurationSeconds %f", seconds));
    // Written as a negation so that a NaN duration also counts as too short.
    if (!(seconds >= kShortestRecording)) {
        // Too short to send: nothing is answered and nothing kept.
        core::Log::failed(foundation::FileManager::remove(m_filePath));
        return;
    }
    // The last four characters, ".wav", are replaced; for example, "rec_x.wav" becomes
    // "rec_x.amr". The WAV file is not deleted here.
    const std::string amrPath = m_filePath.substr(0, m_filePath.size() - 4) + ".amr";
    keepVoiceFile(amrPath);
    if (media::AmrConverter::wavToAmr(m_filePath.c_str(), amrPath.c_str()) != 0) {
        core::Log::line("the recording could not be converted");
        if (respond) respond(Value(bridgeAnswer("failed")));
        return;
    }
    // The page receives a local file key, not the AMR file's path.
    if (respond) respond(Value(bridgeAnswer("success", Value(makeLocalFileKey(amrPath)))));
}

// Run by the cancel button. The pending call is dropped without an answer, and the partial
// recording is stopped and deleted.
void Page::cancelRecord() {
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    if (m_delayT) m_delayT->invalidate();
    m_delayT.reset();
    m_timeAccount = 1;
    if (m_label) m_label->setText("");
    if (m_backView) m_backView->removeFromSuperview();
    m_recordRespond = nullptr;
    stopRecorder();
}

// Besides stopping, it deletes the file being recorded. It is used by startRecord, cancelRecord
// and the destructor.
void Page::stopRecorder() {
    if (!m_recorder) return;
    m_recorder->stop();
    m_recorder.reset();
    core::Log::failed(foundation::FileManager::remove(m_filePath));
}

// --- Playing

void Page::playVoice(const Value& data, const Respond&) {
    // "path" serves both as the download address and as the value sent back to the page's start
    // and end functions. The call itself is never answered.
    const std::string path = data["path"].stringValue();
    downloadWav(path, path, data["startMethod"].stringValue(), data["endMethod"].stringValue());
}

void Page::downloadWav(const std::string& url, const std::string& path, const std::string& startMethod,
                       const std::string& endMethod) {
    // Results go to the page by name through callPageHandler: startMethod gets success or failure,
    // and endMethod is called when playback ends.
    const std::string& folder = Util::getCurrentUserInfo()->paths().dbDir;
    if (folder.empty()) {
        // Before a log-in there is no user's folder to put the voice in (nor the file system's
        // root, which an empty folder would name).
        core::Log::line("playVoice: no user's folder");
        callPageHandler(startMethod, Value(bridgeAnswer("failed", Value(path))));
        return;
    }
    // The download and its conversion get fresh names in the user's folder: a timestamp plus 8
    // random hex digits, with .amr and .wav endings.
    const std::string base = format("%@/%@_%@", folder, foundation::formatCurrentDate("yyyyMMddHHmmss"),
                                    crypto::hex(crypto::randomBytes(4)));
    const std::string amr = base + ".amr";
    const std::string wav = base + ".wav";
    keepVoiceFile(amr);
    keepVoiceFile(wav);
    net::HttpOptions options;
    if (auto authorization = sessionBasicAuthorizationForURL(url))
        options.headers.push_back({"Authorization", *authorization});
    // Cut at the longest voice's size; the transport follows redirects to the file's final
    // address and leaves nothing of a failed download.
    options.maxBytes = kLargestVoiceBytes;
    // The transfer is kept so that the destructor can cancel it. The completion is tied to the
    // page weakly and is given the page as `page`.
    m_transfers.push_back(HttpManager::shared()->download(
        url, amr,
        net::weakCompletion(
            sharedAs<Page>(),
            [path, startMethod, endMethod, amr, wav](Page& page, const net::HttpResponse& response) {
                auto failed = [&](const std::string& why) {
                    core::Log::line(format("playVoice: %@", why));
                    page.callPageHandler(startMethod, Value(bridgeAnswer("failed", Value(path))));
                };
                if (!response.ok()) return failed(response.error);
                // A missing Content-Type header is read as "" and is refused.
                if (!isPageVoiceType(net::headerValue(response.headers, "Content-Type").value_or(""))) {
                    core::Log::failed(foundation::FileManager::remove(amr));
                    return failed("not a type the voice download takes");
                }
                // Only a whole AMR file of a voice's length is decoded.
                const std::string bytes = foundation::FileManager::readTextFile(amr).valueOr("");
                const auto seconds = media::AmrConverter::durationOf(bytes);
                if (!media::AmrConverter::isWhole(bytes) || !seconds || *seconds > kLongestVoiceSeconds) {
                    core::Log::failed(foundation::FileManager::remove(amr));
                    return failed("not a whole voice file of a voice's length");
                }
                if (media::AmrConverter::amrToWav(amr.c_str(), wav.c_str()) != 1)
                    return failed("cannot convert");
                // The path and end method are saved only after a successful conversion, so
                // audioPlayerDidFinishPlaying reports the voice that was last started.
                page.m_callbackPath = path;
                page.m_endVoiceFunc = endMethod;
                page.callPageHandler(startMethod, Value(bridgeAnswer("success", Value(path))));
                page.avPlay(wav);
            }),
        options));
}

// A missing WAV or a player that cannot be made ends quietly, with no end call to the page.
// Otherwise any current playback stops, sound goes to the speaker, and proximity monitoring stays
// on while playing.
void Page::avPlay(const std::string& wavPath) {
    if (!foundation::FileManager::exists(wavPath)) return;
    stopPlayer();
    auto session = media::AudioSession::sharedInstance();
    session.setCategory(media::AudioSession::kCategoryPlayback);
    session.overrideOutputAudioPortSpeaker(true);
    session.setActive(true);
    auto made = media::AudioPlayer::create(wavPath);
    if (!made) return;
    m_player = std::move(made).value();
    m_player->setVolume(1.0);
    m_player->prepareToPlay();
    m_player->setDelegate(sharedAs<Page>());
    m_player->play();
    Toast::makeToast(*view(), std::string("开始播放..."), 0.5, "center");
    media::AudioDevices::current().proximityMonitoringEnabled = true;
}

void Page::audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool) {
    // A finish from a player that has since been replaced is ignored.
    if (&player != m_player.get()) return;
    stopPlayer();
    callPageHandler(m_endVoiceFunc, Value(bridgeAnswer("success", Value(m_callbackPath))));
}

void Page::stopPlayer() {
    // Stopping here never calls the page's end function; only a natural finish does.
    if (!m_player) return;
    media::AudioDevices::current().proximityMonitoringEnabled = false;
    m_player->stop();
    m_player.reset();
}

void Page::stopVoice(const Value&, const Respond& respond) {
    stopPlayer();
    // Answered with a bare "1", not in bridgeAnswer's format.
    respond(Value("1"));
}

// Reached from the kStopPlay notification and from viewWillDisappear.
void Page::stopPlay() {
    stopPlayer();
}

void Page::keepVoiceFile(const std::string& path) {
    // Every recording and download path passes through here before its file is written.
    WebVoiceFiles::keep(*Util::getCurrentUserInfo(), path);
}

} // namespace school
