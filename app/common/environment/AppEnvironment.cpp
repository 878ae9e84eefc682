#include "common/environment/AppEnvironment.h"

#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/navigation/Screens.h"
#include "common/security/RSA.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "platform/core/Current.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/media/AudioDevices.h"
#include "platform/media/Camera.h"
#include "platform/media/LocationManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/SystemSound.h"
#include "platform/net/AsioSocketClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"

#include <cassert>

namespace school {

namespace {
// Main thread only, as the environment is.
AppEnvironment* g_current = nullptr;
} // namespace

// Each object, then the scope that makes it current: installed in this order, put back in the
// reverse one when the members go.
struct AppEnvironment::Platform {
    Platform(Options& options)
        : log(std::move(options.logSink)), paths(std::move(options.dataRoot)),
          fontMetrics(std::move(options.fontMetrics)) {
        if (options.screenSize.width > 0 && options.screenSize.height > 0) screen.setSize(options.screenSize);
    }

    core::Log::Scope log;
    foundation::Paths::Scope paths;
    graphics::FontMetrics::Scope fontMetrics;
    ui::Screen screen;
    core::Current<ui::Screen>::Scope screenScope{screen};
    ui::Keyboard keyboard;
    core::Current<ui::Keyboard>::Scope keyboardScope{keyboard};
    ui::Application application;
    core::Current<ui::Application>::Scope applicationScope{application};
    ui::TabBar::Appearance tabBarLook;
    core::Current<ui::TabBar::Appearance>::Scope tabBarLookScope{tabBarLook};
    ui::TabBarItem::Appearance tabBarItemLook;
    core::Current<ui::TabBarItem::Appearance>::Scope tabBarItemLookScope{tabBarItemLook};
    media::SystemSound::Record sounds;
    core::Current<media::SystemSound::Record>::Scope soundsScope{sounds};
    media::AudioDevices audio;
    core::Current<media::AudioDevices>::Scope audioScope{audio};
    foundation::Bundle bundle;
    core::Current<foundation::Bundle>::Scope bundleScope{bundle};
    foundation::UserDefaults::Standard defaults;
    core::Current<foundation::UserDefaults::Standard>::Scope defaultsScope{defaults};
    ui::MenuController menu;
    core::Current<ui::MenuController>::Scope menuScope{menu};
    ui::Pasteboard pasteboard;
    core::Current<ui::Pasteboard>::Scope pasteboardScope{pasteboard};
    media::PhotoLibrary photoLibrary;
    core::Current<media::PhotoLibrary>::Scope photoLibraryScope{photoLibrary};
    media::Camera camera;
    core::Current<media::Camera>::Scope cameraScope{camera};
    media::LocationServices location;
    core::Current<media::LocationServices>::Scope locationScope{location};
};

AppEnvironment::AppEnvironment() : AppEnvironment(Options{}) {}

AppEnvironment::AppEnvironment(Options options)
    : m_platform(std::make_unique<Platform>(options)), m_previous(g_current) {
    core::Log::failed(foundation::Paths::makeDataRootPrivate());
    setConfig(std::move(options.config));
    g_current = this;
}

AppEnvironment::~AppEnvironment() {
    // The screens first: they observe the loop's notifications and hold models and the socket.
    m_platform->application.reset();
    // The models may hold transfers of the transport and alerts of the screens.
    while (!m_instances.empty())
        m_instances.pop_back();
    m_imageDownloader.reset();
    m_reachability.reset();
    // The socket calls its delegate on the way out; it has none by then.
    if (m_socket) m_socket->setDelegate({});
    m_socket.reset();
    m_socketDelegate.reset();
    // Its worker joins here: no answer is delivered afterwards.
    m_httpTransport.reset();
    // Waits for a key generation under way.
    m_rsa.reset();
    // Closes the per-user and guide-page databases.
    m_userData.reset();
    m_regData.reset();
    g_current = m_previous;
    // The platform's objects go back, newest first.
    m_platform.reset();
}

AppEnvironment& AppEnvironment::current() {
    assert(g_current && "no AppEnvironment: main, the benchmark or the test base makes one");
    return *g_current;
}

AppEnvironment* AppEnvironment::currentOrNull() {
    return g_current;
}

void AppEnvironment::setConfig(foundation::Config config) {
    // The pass phrase is a secret of the wire: never let it reach a log line.
    core::Log::addSecret(config.socketPassPhrase);
    m_config = std::move(config);
}

std::shared_ptr<UserData> AppEnvironment::userData() {
    if (!m_userData) m_userData = std::make_shared<UserData>();
    return m_userData;
}

std::shared_ptr<RegData> AppEnvironment::regData() {
    if (!m_regData) m_regData = std::make_shared<RegData>();
    return m_regData;
}

void AppEnvironment::setHttpTransport(std::shared_ptr<net::HttpTransport> transport) {
    m_httpTransport = std::move(transport);
    m_httpTransportReplaced = m_httpTransport != nullptr;
}

std::shared_ptr<net::HttpTransport> AppEnvironment::httpTransport() {
    if (!m_httpTransport) {
        auto client = std::make_shared<net::HttpClient>(core::RunLoop::current());
        client->configure(m_config);
        m_httpTransport = std::move(client);
    }
    return m_httpTransport;
}

ImageDownloader& AppEnvironment::imageDownloader() {
    const std::string root = foundation::Paths::dataRoot();
    if (!m_imageDownloader || m_imageDownloaderRoot != root) {
        // Pictures have a client of their own, so that they do not queue behind the app's
        // requests; a transport put in place of the network serves them too.
        m_imageDownloader = std::make_shared<ImageDownloader>(
            core::RunLoop::current(), std::make_shared<ImageCache>(ImageCache::defaultDirectory()),
            ImageDownloader::kDefaultMaxConcurrentDownloads,
            m_httpTransportReplaced ? m_httpTransport : nullptr);
        m_imageDownloaderRoot = root;
    }
    return *m_imageDownloader;
}

std::shared_ptr<net::SocketClient> AppEnvironment::socket() {
    if (!m_socket) {
        auto& loop = core::RunLoop::current();
        m_socket = m_socketFactory ? m_socketFactory(loop) : std::make_shared<net::AsioSocketClient>(loop);
        if (m_socketDelegate) m_socket->setDelegate(m_socketDelegate);
    }
    return m_socket;
}

void AppEnvironment::setSocketDelegate(std::shared_ptr<net::SocketClientDelegate> delegate) {
    auto client = socket();
    m_socketDelegate = std::move(delegate);
    client->setDelegate(m_socketDelegate);
}

std::shared_ptr<net::Reachability> AppEnvironment::reachability() {
    if (!m_reachability) m_reachability = std::make_shared<net::Reachability>(core::RunLoop::current());
    return m_reachability;
}

Screens& AppEnvironment::screens() {
    if (!m_screens) m_screens = Screens::unset();
    return *m_screens;
}

std::shared_ptr<RSA> AppEnvironment::rsa() {
    if (!m_rsa) m_rsa = std::make_shared<RSA>();
    return m_rsa;
}

} // namespace school
