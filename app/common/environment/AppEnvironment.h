#pragma once

#include "platform/core/Log.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/Geometry.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/SocketClient.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace core {
class RunLoop;
}
namespace graphics {
class FontMetrics;
}
namespace net {
class Reachability;
}

namespace school {

class ImageDownloader;
class RegData;
class RSA;
class Screens;
class UserData;

// Everything the app keeps once per process: the platform's shared objects (the screen, the
// application with its keyboard, the bundle, the user defaults, the data root, the text
// metrics, the log's sink) and the app's services (the configuration, the session record and
// the sign-up pad, the HTTP transport, the image downloader, the long connection's socket and
// its delegate, the device key pair, the network's reachability, and the one instance of each model such as
// the guide list and the version check). The program's main makes one; so does each benchmark and the test
// base, one per test, so that nothing of a test reaches the next.
//
// The system's own accessors (Util::getCurrentUserInfo(), HttpManager::shared(),
// SocketShared::sharedSocket(), ui::Screen::main() ...) reach the current environment, the
// most recently made one still alive, as RunLoop::current() reaches the loop. Services are
// made on first use, on the run loop current then; the loop must outlive the environment.
// Main thread only.
//
// The destructor is the one shutdown, in this order: the application (its delegate, windows
// and screens), the models (newest first), the image downloader, the socket and its delegate,
// the HTTP transport, the key pair (after its generation ends), the session record and the
// sign-up pad (closing their databases); then the platform's objects are put back as they
// were before the environment: defaults, bundle, tab bar looks, keyboard, application, screen,
// text metrics, data root and, last, the log's sink and secrets.
class AppEnvironment {
public:
    struct Options {
        // Where the files live; empty keeps the root set before (by default the user's data
        // directory).
        std::string dataRoot;
        foundation::Config config;
        // Where log lines go; empty keeps the sink set before (by default standard error).
        core::Log::Sink logSink;
        // The metrics of text layout; null keeps the platform's choice (FreeType over the
        // installed font, else the fixed table).
        std::shared_ptr<const graphics::FontMetrics> fontMetrics;
        // The screen the windows are laid out for; empty keeps the default device.
        graphics::Size screenSize{};
    };
    using SocketFactory = std::function<std::shared_ptr<net::SocketClient>(core::RunLoop& loop)>;

    AppEnvironment();
    explicit AppEnvironment(Options options);
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    static AppEnvironment& current();
    static AppEnvironment* currentOrNull();

    const foundation::Config& config() const { return m_config; }
    // The pass phrase is registered with the log's mask. An HTTP client made before keeps the
    // CA files it was made with: set the configuration before the first request.
    void setConfig(foundation::Config config);

    std::shared_ptr<UserData> userData();
    std::shared_ptr<RegData> regData();
    // The one HTTP transport of the app's requests: an HttpClient trusting the configured CA
    // files, unless a transport was put in its place.
    std::shared_ptr<net::HttpTransport> httpTransport();
    // The screens' picture downloader, with its cache under the current data root (made anew
    // when the root has changed).
    ImageDownloader& imageDownloader();
    // The long connection's one socket (a TCP client, or what the socket factory makes), with
    // the delegate bound when there is one.
    std::shared_ptr<net::SocketClient> socket();
    void setSocketDelegate(std::shared_ptr<net::SocketClientDelegate> delegate);
    std::shared_ptr<net::SocketClientDelegate> socketDelegate() const { return m_socketDelegate; }
    std::shared_ptr<RSA> rsa();
    // The one monitor of the network's reachability, which the application delegate starts
    // and the screens' network checks read.
    std::shared_ptr<net::Reachability> reachability();

    // The screens one feature opens in another: the shell's in the program and the tests'
    // base, a recording fake where a test puts one. Without any, an opening is logged and
    // nothing opens.
    Screens& screens();
    void setScreens(std::shared_ptr<Screens> screens) { m_screens = std::move(screens); }

    // The environment's one instance of T (a model of the shell or a subsystem), made on first
    // use with T's default constructor.
    template <class T> std::shared_ptr<T> instance();

    // --- In place of the network (tests, benchmarks); before the first use. A null transport
    // drops the current one: the next request makes a new client.
    void setHttpTransport(std::shared_ptr<net::HttpTransport> transport);
    void setSocketFactory(SocketFactory factory) { m_socketFactory = std::move(factory); }

private:
    struct Instance {
        std::type_index type;
        std::shared_ptr<void> object;
    };

    // The platform's objects it installs (AppEnvironment.cpp): installed first, put back last.
    struct Platform;
    std::unique_ptr<Platform> m_platform;

    // The app's services, made on first use.
    foundation::Config m_config;
    std::shared_ptr<UserData> m_userData;
    std::shared_ptr<RegData> m_regData;
    std::shared_ptr<net::HttpTransport> m_httpTransport;
    bool m_httpTransportReplaced = false;
    std::shared_ptr<ImageDownloader> m_imageDownloader;
    std::string m_imageDownloaderRoot;
    SocketFactory m_socketFactory;
    std::shared_ptr<net::SocketClient> m_socket;
    std::shared_ptr<net::SocketClientDelegate> m_socketDelegate;
    std::shared_ptr<RSA> m_rsa;
    std::shared_ptr<net::Reachability> m_reachability;
    std::shared_ptr<Screens> m_screens;
    std::vector<Instance> m_instances;

    AppEnvironment* m_previous = nullptr;
};

template <class T> std::shared_ptr<T> AppEnvironment::instance() {
    for (const auto& i : m_instances)
        if (i.type == typeid(T)) return std::static_pointer_cast<T>(i.object);
    auto made = std::make_shared<T>();
    m_instances.push_back({typeid(T), made});
    return made;
}

} // namespace school
