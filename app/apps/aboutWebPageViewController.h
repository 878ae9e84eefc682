#pragma once

#include "apps/PageScriptBridge.h"
#include "apps/TQHWebViewProgress.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/LocationManager.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
class View;
class WebView;
} // namespace ui

namespace school {

class WebPageProgressView;

// The in-app web page: a page of the service (a web application, help, agreement, log-in
// problems) at an address, or an HTML text when there is no address. It shows the page's load
// progress under the navigation bar and its title in the bar, goes back through the page's
// history before it closes, shows a failure picture whose tap loads the page again, checks an
// https address's certificate before the page loads, and serves the script bridge with the
// native handlers on the service's own pages. Nothing loads before its view loads.
//
// An HTML text (a notice's) is shown with the package's folder as its base address, without the
// bridge. Of the device's files a page opens the package's only.
//
// The native handlers (aboutWebPageViewController+Handlers.cpp, +Files.cpp, +Voice.cpp) answer
// each call of the page with the pretty JSON text of {"status", "data"} ("data" left out when
// empty); every call keeps its own answer, so a result never reaches another call's callback.
// Photos and recordings are named to the page by random keys "dr://Documents/...", kept in the
// session (UserData::webFileKeys). Position updates run from "getLocation" until a newer one or
// until the page closes; the voice files of the pages (recordings, voices played) stay until
// the log-out (UserData::web().webVoiceFiles), so that a page opened later may still send one,
// or until the user's next log-in after a run that ended without one (WebVoiceFiles).
class aboutWebPageViewController : public ui::ViewController,
                                   public ui::WebViewDelegate,
                                   public TQHWebViewProgressDelegate,
                                   public media::LocationManagerDelegate,
                                   public media::AudioPlayerDelegate {
public:
    // Tags of the back button and of the failure picture.
    static constexpr int kBackButtonTag = 7103;
    static constexpr int kFailurePictureTag = 7104;

    static std::shared_ptr<aboutWebPageViewController> initWithUrl(std::optional<std::string> url) {
        auto page = std::make_shared<aboutWebPageViewController>();
        page->m_givenUrl = url;
        page->m_url = url.value_or(std::string());
        return page;
    }
    ~aboutWebPageViewController() override;

    // The address given, nothing for an HTML text.
    const std::optional<std::string>& url() const { return m_givenUrl; }
    // The page's text when there is no address; set before the page is pushed.
    void setHTMLStr(std::string html) { m_htmlStr = std::move(html); }
    const std::string& htmlStr() const { return m_htmlStr; }

    // The names of the native handlers, in the order they are registered on each bridge.
    static const std::vector<std::string>& handlerNames();
    // Whether the bridge serves a page at this address: the web site, the open platform and
    // the file server only.
    static bool isBridgeOrigin(const std::string& url);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The back button: back in the page's history, or close the page on its first page.
    void goback();
    // "关闭": closes the page.
    void goreturn();
    // A failure was announced: the failure picture over the page.
    void canReload();
    // A tap on the failure picture.
    void reLoadView();

    void webViewProgress(TQHWebViewProgress& progress, float value) override;
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const core::Error& error) override;
    void locationManagerDidUpdateLocations(media::LocationManager& manager,
                                           const std::vector<media::Location>& locations) override;
    void audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool successfully) override;
    void viewDidDisappear(bool animated) override;

    // --- Handlers
    using Respond = PageScriptBridge::ResponseCallback;
    static constexpr const char* kVersion = "v1.1";
    static constexpr int kMenuButtonTag = 7105;
    static constexpr int kRecordOverlayTag = 7106;
    static constexpr double kRecordStartDelay = 0.1;
    static constexpr double kShortestRecording = 1.0;
    // A page's voice file is played only when it is a whole AMR file of at most this length
    // (half an hour: a voice of ten minutes and room beyond), so that a small file of tiny
    // frames cannot decode into a WAV that fills the disk (a second of WAV is 16000 bytes).
    static constexpr double kLongestVoiceSeconds = 30 * 60;
    // ... and at most this many bytes (the length at 12.2 kbit/s, 1600 bytes a second).
    static constexpr std::uint64_t kLargestVoiceBytes = 6 + 1600 * 30 * 60;
    // A download a page asks for is cut at this many bytes.
    static constexpr std::uint64_t kLargestDownloadBytes = 50ull * 1024 * 1024;

    // The answer text: pretty JSON of {"status": status, "data": data}, without "data" when
    // it is nothing or an empty text.
    static std::string bridgeAnswer(const std::string& status, const foundation::Value& data = {});
    // "dr://Documents/" and a random name; registers the file in the session.
    static std::string makeLocalFileKey(const std::string& path);
    // The file of a key of this session, if any.
    static std::optional<std::string> pathOfLocalFileKey(const std::string& key);
    // A download's file name may name a file of the documents folder only, and none of the
    // app's own folders.
    static bool isSafeFileName(const std::string& name);
    // "makePhoneCall" takes a number of digits, "+", "*" and "#" only.
    static bool isDialableNumber(const std::string& number);

    void getVersion(const foundation::Value& data, const Respond& respond);
    void chooseImage(const foundation::Value& data, const Respond& respond);
    void startRecord(const foundation::Value& data, const Respond& respond);
    void post(const foundation::Value& data, const Respond& respond);
    void playVoice(const foundation::Value& data, const Respond& respond);
    void stopVoice(const foundation::Value& data, const Respond& respond);
    void previewImage(const foundation::Value& data, const Respond& respond);
    void getLocation(const foundation::Value& data, const Respond& respond);
    void getNetworkType(const foundation::Value& data, const Respond& respond);
    void scanQRCode(const foundation::Value& data, const Respond& respond);
    void makePhoneCall(const foundation::Value& data, const Respond& respond);
    void createMenu(const foundation::Value& data, const Respond& respond);
    void dismissMenu(const foundation::Value& data, const Respond& respond);
    void downloadFile(const foundation::Value& data, const Respond& respond);
    void openUI(const foundation::Value& data, const Respond& respond);

    // The menu's three-point button and its items.
    void showMenu();
    // The recording overlay's buttons.
    void sendRecord();
    void cancelRecord();

    const foundation::Value& menuList() const { return m_menuList; }
    const std::vector<std::pair<std::string, std::string>>& actionList() const { return m_actionList; }
    const std::unique_ptr<media::LocationManager>& locationManager() const { return m_mgr; }
    const std::shared_ptr<ui::View>& recordOverlay() const { return m_backView; }
    const std::shared_ptr<ui::Label>& recordClock() const { return m_label; }
    bool isRecording() const { return m_recorder != nullptr; }
    const std::shared_ptr<media::AudioPlayer>& player() const { return m_player; }

    const std::shared_ptr<ui::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<PageScriptBridge>& javascriptBridge() const { return m_javascriptBridge; }
    const std::shared_ptr<TQHWebViewProgress>& progressProxy() const { return m_progressProxy; }
    const std::shared_ptr<WebPageProgressView>& progressView() const { return m_progressView; }
    const std::shared_ptr<ui::ImageView>& faileView() const { return m_faileView; }
    bool authenticated() const { return m_authenticated; }
    // The failure picture's name at this screen size; empty: no picture, a white view only.
    static std::string failurePictureName(double width, double height);

private:
    void loadPageWithUrl(const std::string& url);
    void startPreflight(const std::string& url);
    // Makes the bridge of the load just started and registers the native handlers on it.
    void initHandlAction();
    // The one place where the native handlers are registered (aboutWebPageViewController+Handlers.cpp).
    void registerHandlers(PageScriptBridge& bridge);
    static void defaultHandler(const foundation::Value& data,
                               const PageScriptBridge::ResponseCallback& respond);
    void stopPlay();

    // Page handlers are called through the page's current bridge; their answers are logged.
    void callPageHandler(const std::string& name, const foundation::Value& data);
    void initRecord();
    void startAfterDel();
    void beginRecord();
    void addSecd();
    void finishRecord();
    void stopRecorder();
    void downloadWav(const std::string& url, const std::string& path, const std::string& startMethod,
                     const std::string& endMethod);
    void avPlay(const std::string& wavPath);
    void stopPlayer();
    // The session keeps it until the log-out (WebVoiceFiles).
    static void keepVoiceFile(const std::string& path);
    void stopLocation();

    std::optional<std::string> m_givenUrl;
    std::string m_url;
    std::string m_htmlStr;
    bool m_authenticated = false;
    std::string m_failedRequest;
    net::HttpTask m_preflight;
    std::shared_ptr<ui::WebView> m_webView;
    std::shared_ptr<TQHWebViewProgress> m_progressProxy;
    std::shared_ptr<WebPageProgressView> m_progressView;
    bool m_isFailed = false;
    std::shared_ptr<ui::ImageView> m_faileView;
    std::shared_ptr<PageScriptBridge> m_javascriptBridge;

    // Menus: the entries of the last "createMenu", and title to page handler.
    foundation::Value m_menuList;
    std::vector<std::pair<std::string, std::string>> m_actionList;
    // Position: the manager of the newest "getLocation" and that call's callback.
    std::unique_ptr<media::LocationManager> m_mgr;
    Respond m_locationRespond;
    // Hidden; loads "tel:" addresses.
    std::shared_ptr<ui::WebView> m_callWebview;
    // Photo pickers under way, each with its call's callback.
    std::vector<std::shared_ptr<void>> m_photoPickers;
    // Uploads and downloads under way; cancelled when the page goes.
    std::vector<net::HttpTask> m_transfers;
    // Recording.
    std::shared_ptr<ui::View> m_backView;
    std::shared_ptr<ui::Label> m_label;
    std::unique_ptr<media::AudioRecorder> m_recorder;
    std::shared_ptr<core::Timer> m_delayT;
    std::shared_ptr<core::Timer> m_timer;
    int m_timeAccount = 1;
    std::string m_fileName;
    std::string m_filePath;
    Respond m_recordRespond;
    // Playback.
    std::shared_ptr<media::AudioPlayer> m_player;
    std::string m_callbackPath;
    std::string m_endVoiceFunc;
};

} // namespace school
