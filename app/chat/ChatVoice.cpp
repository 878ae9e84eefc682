/*
 * Implements ChatVoice: hold-to-talk recording, voice upload, voice file fetch and playback for
 * one conversation window, reporting back through the weakly held ChatVoiceHost and input bar. A
 * hold runs beginRecord, which starts the WAV recorder and the animated picture, then whereSwip on
 * each pan update. If the lift is outside the centre square, finishRecord converts the recording
 * to AMR, starts pstData's upload, renames both files under the recording stamp and hands the
 * message to the host; the uploaded key then reaches the host through sendMsgWithWavKey. Rows
 * about to show go through willDisplayCell, marking dFlagDic and chaining downloadWav into
 * fetchVoice, which converts the AMR and asks the host to redraw the row. Taps go through
 * tapContent and avPlay, which toggle the single player, while isGes, allowTouch and recording
 * together decide which touches and calls take effect.
 */
#include "chat/ChatVoice.h"

#include "chat/ChartCell.h"
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/KeyBordVIew.h"
#include "chat/PendingChatMessages.h"
#include "common/images/SessionAuthorization.h"
#include "common/longconn/StringMd5.h"
#include "common/requests/HttpManager.h"
#include "common/requests/Request.h"
#include "common/requests/UploadRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/TextHelpers.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/media/AmrConverter.h"
#include "platform/media/AudioDevices.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

#include <cmath>

namespace school {

namespace {

// The message's recording stamp and the second half of its hash: minutes stand where the
// month would, as the service's clients have always made them.
std::string stringFromDate() {
    return foundation::formatCurrentDate("yyyymmddHHmmssSSS");
}

// The current user's database directory holds every voice file named by a stamp or key, so
// wavPathFor, amrPathFor and finishRecord's renames all land in the same folder.
std::string userFolder() {
    return Util::getCurrentUserInfo()->paths().dbDir;
}

} // namespace

std::shared_ptr<ChatVoice> ChatVoice::create(const std::shared_ptr<ChatVoiceHost>& host,
                                             const std::shared_ptr<KeyBordVIew>& keyboard) {
    return std::make_shared<ChatVoice>(Token{}, host, keyboard);
}

ChatVoice::ChatVoice(Token, const std::shared_ptr<ChatVoiceHost>& host,
                     const std::shared_ptr<KeyBordVIew>& keyboard)
    : m_host(host), m_keyboard(keyboard) {}

// Cancels the deferred deleteTimelittleView and wait calls aimed at this object, stops any
// playback and turns proximity monitoring off, because nothing else would reset it once the object
// is gone.
ChatVoice::~ChatVoice() {
    core::cancelPreviousPerformRequests(this);
    if (player) player->stop();
    media::AudioDevices::current().proximityMonitoringEnabled = false;
}

// Checks each byte, so any byte that is not an ASCII letter or digit, '.', '_' or '-' refuses the
// whole key. For example, "ab_1-x" is returned as it is, while "a/b" or an empty key gives
// nothing. The c >= 0x80 test also refuses non-ASCII bytes that a locale-dependent isalnum could
// accept.
std::optional<std::string> ChatVoice::fileNameForKey(const std::string& key) {
    if (key.empty()) return std::nullopt;
    for (unsigned char c : key) {
        const bool allowed = std::isalnum(c) || c == '.' || c == '_' || c == '-';
        if (!allowed || c >= 0x80) return std::nullopt;
    }
    return key;
}

std::optional<std::string> ChatVoice::wavPathFor(const std::string& content) {
    auto name = fileNameForKey(content);
    if (!name) return std::nullopt;
    // For the content "abc" this gives "<dbDir>/abc.wav"; finishRecord writes a sent message's
    // files under exactly these names, using its stamp as the content.
    return foundation::format("%@/%@.wav", userFolder(), *name);
}

std::optional<std::string> ChatVoice::amrPathFor(const std::string& content) {
    auto name = fileNameForKey(content);
    if (!name) return std::nullopt;
    return foundation::format("%@/%@.amr", userFolder(), *name);
}

// --- Hold-to-talk

void ChatVoice::viewAddPanGesture() {
    // Returns the hold state to idle and drops any earlier recogniser from its view, so only one
    // recogniser drives whereSwip at a time.
    isGes = false;
    allowTouch = true;
    auto view = m_host.lock() ? m_host.lock()->voiceHostView() : nullptr;
    if (!view) return;
    if (panGesture && panGesture->view()) panGesture->view()->removeGestureRecognizer(panGesture.get());
    panGesture = std::make_shared<ui::PanGestureRecognizer>();
    panGesture->addTarget(weak_from_this(), [this](ui::GestureRecognizer& g) {
        whereSwip(static_cast<ui::PanGestureRecognizer&>(g));
    });
    std::weak_ptr<ChatVoice> weak = weak_from_this();
    // The filter lambda holds only a weak reference, so the recogniser does not keep this object
    // alive, and it refuses every touch once the object is gone.
    panGesture->setShouldReceiveTouch([weak](const ui::Touch& touch) {
        auto self = weak.lock();
        return self && self->gestureRecognizerShouldReceiveTouch(touch);
    });
    view->addGestureRecognizer(panGesture);
}

bool ChatVoice::gestureRecognizerShouldReceiveTouch(const ui::Touch& touch) const {
    auto view = touch.view.lock();
    // A touch reaches the recogniser only when it lands on a button and no hold or too-short
    // picture has set allowTouch to false.
    return view && dynamic_cast<ui::Button*>(view.get()) && allowTouch;
}

void ChatVoice::SpeekBtnpress() {
    deleteTimelittleView();
}

void ChatVoice::deleteTimelittleView() {
    if (timelittleView) {
        timelittleView->removeFromSuperview();
        timelittleView.reset();
    }
    allowTouch = true;
}

// Makes a 150-point square with rounded corners, centred in the host's view. When the host or its
// view is gone, the picture is returned without being added to any view.
std::shared_ptr<ui::ImageView> ChatVoice::makePicture(const std::string& name) const {
    auto picture = std::make_shared<ui::ImageView>(graphics::Image::named(name));
    picture->setFrame({0, 0, kPictureSide, kPictureSide});
    picture->setClipsToBounds(true);
    picture->setCornerRadius(10);
    if (auto host = m_host.lock()) {
        if (auto view = host->voiceHostView()) {
            const auto b = view->bounds();
            picture->setCenter({b.midX(), b.midY()});
            view->addSubview(picture);
        }
    }
    return picture;
}

void ChatVoice::removeSpeakingPicture() {
    if (!speakingimageView) return;
    speakingimageView->stopAnimating();
    speakingimageView->removeFromSuperview();
    speakingimageView.reset();
}

// Turns the speak button red even when the hold is then ignored. A press during a running hold
// (isGes) or while allowTouch is false returns before anything is recorded.
void ChatVoice::beginRecord() {
    if (panGesture) panGesture->setEnabled(true);
    auto keyboard = m_keyboard.lock();
    if (keyboard && keyboard->speakBtn)
        keyboard->speakBtn->setTitleColor(graphics::Color::red(), ui::ControlState::Normal);
    if (isGes || !allowTouch) return;
    isGes = true;
    changeImageviewOfSpeaking();
    // Stops any playing bubble first, so the recording does not pick up playback and the playing
    // animation ends.
    audioPlayerStop();
    if (recording) return;
    recording = true;
    auto session = media::AudioSession::sharedInstance();
    session.setCategory(media::AudioSession::kCategoryPlayAndRecord);
    session.setActive(true);
    // The recording is named from the current time to the second in the documents folder.
    // finishRecord later derives the AMR path from it by replacing the last four characters
    // (".wav").
    fileName = foundation::format("rec_%@.wav", foundation::formatCurrentDate("yyyyMMddHHmmss"));
    filePath = documentPathWith(foundation::Value(fileName));
    core::Log::line(foundation::format("开始录音--\n%@\n%@", fileName, filePath));
    auto made = media::AudioRecorder::create(filePath, {});
    // A failed recorder creation leaves recorder null and returns without recording; finishRecord
    // then finds no usable file and takes the too-short branch.
    recorder = made ? std::move(made).value() : nullptr;
    if (!recorder) return;
    recorder->prepareToRecord();
    recorder->setMeteringEnabled(true);
    recorder->record();
}

// Replaces any current picture with a looping six-frame animation ("chat_sound1" to "chat_sound6",
// one second per cycle). It sets allowTouch to false, so the recogniser refuses new touches until
// the hold ends.
void ChatVoice::changeImageviewOfSpeaking() {
    if (!isGes) return;
    allowTouch = false;
    removeSpeakingPicture();
    speakingimageView = makePicture("chat_sound1");
    std::vector<std::shared_ptr<graphics::Image>> frames;
    for (int k = 1; k <= 6; ++k)
        frames.push_back(graphics::Image::named(foundation::format("chat_sound%d", k)));
    speakingimageView->setAnimationImages(std::move(frames));
    speakingimageView->setAnimationDuration(1.0);
    speakingimageView->setAnimationRepeatCount(0);
    speakingimageView->startAnimating();
}

void ChatVoice::speakingImageViewChangeImage() {
    if (!isGes) return;
    allowTouch = false;
    removeSpeakingPicture();
    speakingimageView = makePicture("chat_sound_finger");
}

// An upward drag of more than 15 points only swaps in the release-finger picture and clears
// recording; the hold is neither kept nor cancelled until the pan ends.
void ChatVoice::whereSwip(ui::PanGestureRecognizer& pan) {
    if (!isGes) return;
    auto host = m_host.lock();
    auto view = host ? host->voiceHostView() : nullptr;
    if (!view) return;
    if (pan.translationInView(view.get()).y < kSlideUp) {
        recording = false;
        allowTouch = false;
        removeSpeakingPicture();
        speakingImageViewChangeImage();
    }
    if (pan.state() != ui::GestureState::Ended) return;
    // On release, the lift point decides the hold. With bounds 320×568, the centre is (160, 284).
    // A lift at (200, 300) falls inside the 150-point square and cancels the hold, deleting the
    // file. A lift at (160, 400) falls outside and sends the recording through finishRecord.
    const auto lift = pan.locationInView(view.get());
    const auto b = view->bounds();
    const float cx = float(b.midX()), cy = float(b.midY());
    const float x = float(lift.x), y = float(lift.y);
    const float half = float(kCancelHalfSide);
    const bool inside = x > cx - half && x < cx + half && y > cy - half && y < cy + half;
    auto keyboard = m_keyboard.lock();
    if (inside) {
        core::Log::line("放弃发送");
        recording = false;
        if (recorder) recorder->stop();
        recorder.reset();
        removeRecording();
        isGes = false;
        allowTouch = true;
        removeSpeakingPicture();
        if (keyboard) keyboard->cleanTimer();
    } else {
        core::Log::line("准许发送");
        removeSpeakingPicture();
        finishRecord();
        if (keyboard) keyboard->cleanTimer();
    }
    // Touches are allowed again whichever branch ran, including after finishRecord's too-short
    // branch had set allowTouch to false.
    allowTouch = true;
}

void ChatVoice::removeRecording() {
    // A recording nobody will send is not kept.
    if (!filePath.empty()) core::Log::failed(foundation::FileManager::remove(filePath));
}

void ChatVoice::finishRecord() {
    allowTouch = true;
    isGes = false;
    if (recorder) recorder->stop();
    recording = false;
    removeSpeakingPicture();
    if (timelittleView) {
        timelittleView->removeFromSuperview();
        timelittleView.reset();
    }
    auto keyboard = m_keyboard.lock();
    if (keyboard && keyboard->speakBtn)
        keyboard->speakBtn->setTitleColor(graphics::Color::gray(), ui::ControlState::Normal);
    core::Log::line(foundation::format("fileUrl -- %@", filePath));

    const float seconds = float(media::durationOfFile(filePath));
    core::Log::line(foundation::format("audioDurationSeconds录音时间 %f", double(seconds)));
    // The test is written as a negation, so a duration that is not a number also counts as too
    // short. For example, a 0.6 s hold shows "timelittle.png" for 0.5 s and deletes its recording.
    if (!(seconds >= float(kMinimumSeconds))) {
        timelittleView = makePicture("timelittle.png");
        allowTouch = false;
        removeRecording();
        // The deferred call holds only a weak reference, and the destructor cancels it, so it
        // never runs on a destroyed object.
        core::performAfter(shared_from_this(), core::seconds(0.5), [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->deleteTimelittleView();
        });
    } else {
        recorder.reset();
        // The recorder is released before the AMR is made from the WAV. For example,
        // ".../rec_X.wav" becomes ".../rec_X.amr" in the same folder.
        const std::string amrPath = filePath.substr(0, filePath.size() - 4) + ".amr";
        media::AmrConverter::wavToAmr(filePath.c_str(), amrPath.c_str());
        core::Log::line(foundation::format("chatWindow--\n%@\n%@", filePath, amrPath));

        // A temporary id unique in the process, as every own message gets one.
        const std::string msgId = PendingChatMessages::shared()->temporaryMessageId();
        // The stamp becomes the message content and the final file name. The hash is the MD5 of
        // the stamp joined to a second, separately taken stamp.
        const std::string stamp = stringFromDate();
        const std::string hash = md5HexDigest(stamp + stringFromDate());

        auto amr = foundation::FileManager::readFile(amrPath);
        // An AMR that cannot be read goes up as empty data, and pstData turns that into the
        // failure toast.
        pstData(amr ? *amr : foundation::Data{}, msgId, hash);

        const std::string folder = userFolder();
        // The upload has already been started with the bytes read, so the AMR and WAV can then be
        // renamed to the stamp. This lets wavPathFor(stamp) find the own message's file for
        // playback and length.
        const std::string finalAmr = foundation::format("%@/%@.amr", folder, stamp);
        core::Log::failed(foundation::FileManager::move(amrPath, finalAmr));
        core::Log::line(foundation::format("最终路径 -- %@", finalAmr));
        if (foundation::FileManager::move(filePath, foundation::format("%@/%@.wav", folder, stamp)))
            core::Log::line("chatWindow--移动文件成功");

        if (auto host = m_host.lock()) host->showOwnVoice(stamp, msgId, hash);
    }
    // The recogniser stays off for 0.1 s after each hold; the deferred wait turns it back on.
    if (panGesture) panGesture->setEnabled(false);
    core::performAfter(shared_from_this(), core::seconds(0.1), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->wait();
    });
}

void ChatVoice::wait() {
    if (panGesture) panGesture->setEnabled(true);
}

// --- Upload and send

void ChatVoice::toast(const std::string& text, double duration, const char* position) const {
    auto host = m_host.lock();
    auto view = host ? host->voiceHostView() : nullptr;
    if (view) Toast::makeToast(*view, text, duration, position);
}

// The failure path only logs and shows the toast. The message that the host has already shown
// stays as it is.
void ChatVoice::pstData(const foundation::Data& amr, const std::string& msgId, const std::string& hash) {
    auto failed = [msgId](ChatVoice& voice, const std::string& error) {
        core::Log::line(foundation::format("chatWindow--上传错误: %@", error));
        voice.toast("发送失败，请重试", Toast::kDefaultDuration, "bottom");
    };
    // A conversion that made nothing is an upload that cannot succeed.
    if (amr.empty()) {
        failed(*this, "no AMR file");
        return;
    }
    UploadRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.location = "audio";
    request.bytes = amr;
    // The form always names the file "upload.amr"; the server's answer key, not this name, becomes
    // the message content.
    request.fileName = "upload.amr";
    HttpManager::shared()->upload(
        urlOf<UploadRequest>(), request.form(),
        net::weakCompletion(shared_from_this(),
                            [msgId, hash, failed](ChatVoice& voice, const net::HttpResponse& response) {
                                if (!response.ok()) return failed(voice, response.error);
                                // An answer without a key cannot be sent as a message.
                                auto answer = UploadRequest::read(response.json);
                                if (!answer) return failed(voice, answer.error().message);
                                voice.sendMsgWithWavKey(answer->key, msgId, hash);
                            }),
        request.options());
}

void ChatVoice::sendMsgWithWavKey(const std::string& key, const std::string& msgId, const std::string& hash) {
    if (auto host = m_host.lock()) host->sendVoiceKey(key, msgId, hash);
}

// --- Pre-download and playback

void ChatVoice::willDisplayCell(ChartCell& cell, const ChartCellFrame& frame,
                                const ui::IndexPath& indexPath) {
    // dFlagDic is keyed by the row number as text. A row marked true (fetch under way, or key
    // refused) is skipped, and only voice rows (type "2") with a message are looked at.
    const std::string row = std::to_string(indexPath.row);
    if (auto mark = dFlagDic.find(row); mark != dFlagDic.end() && mark->second) return;
    if (frame.chartCellMsgType != "2" || !frame.chartMessage()) return;
    const std::string content = frame.chartMessage()->content;
    auto wav = wavPathFor(content);
    // A refused key is marked so it is logged once and never fetched. A row whose WAV already
    // exists is left unmarked, because nothing needs fetching.
    if (!wav) {
        dFlagDic[row] = true;
        core::Log::line(foundation::format("chatWindow--refused voice key: %@", content));
    } else if (!foundation::FileManager::exists(*wav)) {
        // The mark is set before the fetch leaves, so a row shown again meanwhile waits.
        dFlagDic[row] = true;
        downloadWav(content, indexPath);
    }
    // The check runs even on rows that start a fetch, so a reused cell that now shows the playing
    // message picks up the animation again.
    if (playContent && content == *playContent) {
        cell.startAnimation();
        m_animatingVoiceView = cell.wavImageView();
    }
}

void ChatVoice::downloadWav(const std::string& key, const ui::IndexPath& indexPath) {
    core::Log::line(foundation::format("chatWindow--下载声音key：%@", key));
    if (!fileNameForKey(key)) return;
    // The first request goes to the file server with the session's Authorization header, when
    // there is one. Its only use here is the final address it reached; an empty final address
    // stops the fetch.
    const std::string url = AppConfig::fileServer() + key;
    net::HttpOptions options;
    if (auto authorization = sessionBasicAuthorizationForURL(url))
        options.headers.push_back({"Authorization", *authorization});
    HttpManager::shared()->get(
        url,
        net::weakCompletion(shared_from_this(),
                            [key, indexPath](ChatVoice& voice, const net::HttpResponse& response) {
                                core::Log::line(
                                    foundation::format("chatWindow--声音地址：%@", response.finalUrl));
                                if (response.finalUrl.empty()) return;
                                voice.fetchVoice(key, response.finalUrl, indexPath);
                            }),
        options);
}

void ChatVoice::fetchVoice(const std::string& key, const std::string& url, const ui::IndexPath& indexPath) {
    // Fetched again without credentials: the answering address may be another host's.
    HttpManager::shared()->get(
        url, net::weakCompletion(shared_from_this(), [key, indexPath](ChatVoice& voice,
                                                                      const net::HttpResponse& response) {
            if (!response.ok()) {
                core::Log::line(foundation::format("chatWindow--下载语音：error:%@", response.error));
                return;
            }
            auto amr = amrPathFor(key);
            auto wav = wavPathFor(key);
            if (!amr || !wav) return;
            // No hold records longer: a longer file is not one of ours, and converted it
            // would fill the disk (a WAV is ten times its AMR).
            const auto seconds = media::AmrConverter::durationOf(response.body);
            if (!seconds || *seconds > kLongestVoiceSeconds) {
                core::Log::line(foundation::format("chatWindow--语音无效或过长，不予转换：%@", key));
                return;
            }
            // Downloaded again when lost: not flushed.
            if (core::Log::failed(foundation::FileManager::writeFileAtomically(
                    *amr, response.body, 0644, foundation::FileManager::Durability::Unsynced)))
                return;
            // Setting the mark to false after a successful write means a later display checks the
            // WAV again and fetches anew only if that file is missing. A failed fetch leaves the
            // mark true, so that row is not tried again.
            voice.dFlagDic[std::to_string(indexPath.row)] = false;
            media::AmrConverter::amrToWav(amr->c_str(), wav->c_str());
            // The reload is posted to the run loop, so it runs after this completion returns. Both
            // this object and the host are checked again at that point.
            core::RunLoop::current().post([weak = voice.weak_from_this(), indexPath] {
                auto self = weak.lock();
                auto host = self ? self->m_host.lock() : nullptr;
                if (host) host->reloadVoiceRow(indexPath);
            });
        }));
}

void ChatVoice::stopAnimatingVoiceView() {
    if (auto view = m_animatingVoiceView.lock()) view->stopAnimating();
}

void ChatVoice::stopPlayer() {
    if (player) player->stop();
}

// A tap does nothing unless the bubble's WAV exists. For example, with A playing, tapping A makes
// avPlay stop it and set stop, so no animation starts; tapping B instead stops A and plays B, and
// B's bubble animates.
void ChatVoice::tapContent(ChartCell& cell, const std::string& content) {
    auto wav = wavPathFor(content);
    if (content.empty() || !wav || !foundation::FileManager::exists(*wav)) return;
    avPlay(content);
    avContent = content;
    if (!stop) {
        cell.startAnimation();
        m_animatingVoiceView = cell.wavImageView();
    }
    stop = false;
}

void ChatVoice::avPlay(const std::string& content) {
    // Any current playback is torn down first, including its animation and proximity monitoring.
    // Only a repeat tap on the same content (avContent) ends there without starting again.
    if (player && player->isPlaying()) {
        stopAnimatingVoiceView();
        media::AudioDevices::current().proximityMonitoringEnabled = false;
        player->stop();
        player.reset();
        playContent.reset();
        if (avContent && content == *avContent) {
            avContent.reset();
            stop = true;
            return;
        }
    }
    // initPlayer switches the shared session to playback through the speaker, replacing the
    // play-and-record category that beginRecord set.
    if (!content.empty()) initPlayer();
    auto wav = wavPathFor(content);
    if (!wav) return;
    auto made = media::AudioPlayer::create(*wav);
    if (!made) return;
    player = std::move(made).value();
    playContent = content;
    player->setVolume(1.0);
    player->prepareToPlay();
    player->setDelegate(shared_from_this());
    player->play();
    toast("开始播放...", 0.5, "center");
    // Proximity monitoring stays on only while a player runs; avPlay's stop path,
    // audioPlayerDidFinishPlaying and the destructor turn it off.
    media::AudioDevices::current().proximityMonitoringEnabled = true;
}

void ChatVoice::initPlayer() {
    auto session = media::AudioSession::sharedInstance();
    session.setCategory(media::AudioSession::kCategoryPlayback);
    session.overrideOutputAudioPortSpeaker(true);
    session.setActive(true);
}

void ChatVoice::audioPlayerDidFinishPlaying(media::AudioPlayer&, bool) {
    stopAnimatingVoiceView();
    playContent.reset();
    media::AudioDevices::current().proximityMonitoringEnabled = false;
    if (player) player->stop();
    toast("播放结束...", 0.5, "center");
    player.reset();
}

// Used when a hold starts: ends the bubble animation and the player's sound. Unlike avPlay's stop
// path, it keeps the player object and does not touch proximity monitoring.
void ChatVoice::audioPlayerStop() {
    stopAnimatingVoiceView();
    playContent.reset();
    stopPlayer();
}

// The length is narrowed to float before formatting with one decimal. For example, 12.04 s shows
// "12.0\"", and anything above 59 s shows as 60.0.
std::string ChatVoice::wavTime(const std::string& content) const {
    auto wav = wavPathFor(content);
    const double seconds = wav ? media::durationOfFile(*wav) : 0.0;
    const double value = seconds > 59.0 ? 60.0 : double(float(seconds));
    core::Log::line(foundation::format("audioDurationSeconds = %f", value));
    return foundation::format("%.1f\"", value);
}

} // namespace school
