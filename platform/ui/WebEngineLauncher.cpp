#include "platform/ui/WebEngineLauncher.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Frames.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ui {

namespace {

// A web view's engine while the browser engine starts: keeps what it is asked for, tells the
// load it was given as an engine would (asked about, then started), and once the engine has
// started gives it all in order and passes on what the engine tells. The engine's own
// decision and start of the load told already are the same load's: they are not told again.
class WaitingEngine final : public WebEngine, private WebEngineClient {
public:
    // What the launcher holds of a waiting engine: it may be gone before the start ends.
    struct Token {
        WaitingEngine* engine;
    };

    WaitingEngine() : m_token(std::make_shared<Token>(Token{this})) {}
    ~WaitingEngine() override {
        m_token->engine = nullptr;
        if (m_engine) m_engine->setClient(nullptr);
    }
    std::weak_ptr<Token> token() const { return m_token; }

    // The start has ended: engine takes over; null when none could be had.
    void begin(std::unique_ptr<WebEngine> engine) {
        m_begun = true;
        auto calls = std::exchange(m_calls, {});
        const std::optional<Load> load = std::exchange(m_load, std::nullopt);
        if (!engine) {
            // What waited gets its answer (no script ran, no picture), then the view hears why.
            for (auto& call : calls)
                call.run(nullptr);
            tell([](WebEngineClient& client) { client.engineDidNotStart(); });
            return;
        }
        m_engine = std::move(engine);
        m_engine->setClient(this);
        if (m_sized) m_engine->setSize(m_size);
        m_toldLoad = load && load->told;
        for (auto& call : calls)
            call.run(m_engine.get());
    }

    void setClient(WebEngineClient* client) override { m_client = client; }

    void loadURL(const std::string& url) override {
        if (m_engine) return m_engine->loadURL(url);
        keepLoad(url, true, [url](WebEngine& engine) { engine.loadURL(url); });
    }
    void loadHTML(const std::string& html, const std::string& baseURL) override {
        if (m_engine) return m_engine->loadHTML(html, baseURL);
        // An HTML text is shown without a decision, as an engine shows it.
        keepLoad(baseURL.empty() ? "about:blank" : baseURL, false,
                 [html, baseURL](WebEngine& engine) { engine.loadHTML(html, baseURL); });
    }
    void stopLoading() override {
        if (m_engine) return m_engine->stopLoading();
        dropLoad();
    }
    bool canGoBack() const override { return m_engine && m_engine->canGoBack(); }
    void goBack() override {
        if (m_engine) m_engine->goBack();
    }
    std::string mainDocumentURL() const override {
        if (m_engine) return m_engine->mainDocumentURL();
        return m_load ? m_load->url : std::string();
    }

    void evaluate(const std::string& script, ScriptCompletion done) override {
        if (m_engine) return m_engine->evaluate(script, std::move(done));
        keep([script, done = std::move(done)](WebEngine* engine) {
            if (engine)
                engine->evaluate(script, done);
            else
                core::RunLoop::current().post([done] {
                    done(core::makeError("the browser engine did not start",
                                         static_cast<int>(WebLoadError::Script)));
                });
        });
    }
    void setSize(graphics::Size size) override {
        m_size = size;
        m_sized = true;
        if (m_engine) m_engine->setSize(size);
    }
    void snapshot(SnapshotCompletion done) override {
        if (m_engine) return m_engine->snapshot(std::move(done));
        keep([done = std::move(done)](WebEngine* engine) {
            if (engine)
                engine->snapshot(done);
            else
                core::RunLoop::current().post([done] { done(nullptr); });
        });
    }
    // Before the start there is no page to touch.
    void tap(graphics::Point point) override {
        if (m_engine) m_engine->tap(point);
    }
    void scroll(double dx, double dy) override {
        if (m_engine) m_engine->scroll(dx, dy);
    }
    void typeText(const std::string& text) override {
        if (m_engine) m_engine->typeText(text);
    }
    bool isStarting() const override { return !m_begun; }

private:
    // A call kept for the engine; load: the number of the load it gives, 0 for others.
    struct Call {
        std::function<void(WebEngine*)> run;
        std::uint64_t load = 0;
    };
    // The load given before the start.
    struct Load {
        std::uint64_t number = 0;
        std::string url;
        bool asks = true;  // a decision before its start
        bool told = false; // told as started
    };

    void keep(std::function<void(WebEngine*)> run, std::uint64_t load = 0) {
        if (m_begun) return run(nullptr);
        m_calls.push_back({std::move(run), load});
    }

    void keepLoad(const std::string& url, bool asks, std::function<void(WebEngine&)> give) {
        if (m_begun) return; // no engine: the view shows its pages without one
        dropLoad();
        const std::uint64_t number = ++m_loadCount;
        m_load = Load{number, url, asks};
        keep(
            [give = std::move(give)](WebEngine* engine) {
                if (engine) give(*engine);
            },
            number);
        // Told on a later turn, as an engine tells its own.
        std::weak_ptr<Token> alive = m_token;
        core::RunLoop::current().post([this, alive, number] {
            if (!current(alive, number)) return;
            if (m_load->asks && m_client &&
                !m_client->engineShouldStartLoad({m_load->url, m_load->url, WebNavigationType::Other})) {
                if (current(alive, number)) removeLoad();
                return;
            }
            if (!current(alive, number)) return;
            m_load->told = true;
            if (m_client) m_client->engineDidStartLoad();
        });
    }

    // Whether the load numbered is still the one kept, and this engine still waits.
    bool current(const std::weak_ptr<Token>& alive, std::uint64_t number) const {
        return !alive.expired() && !m_begun && m_load && m_load->number == number;
    }

    void removeLoad() {
        const std::uint64_t number = m_load->number;
        std::erase_if(m_calls, [number](const Call& call) { return call.load == number; });
        m_load.reset();
    }

    // A load replaced or stopped before the start: cancelled, as the engine's own would be.
    void dropLoad() {
        if (!m_load) return;
        const bool told = m_load->told;
        removeLoad();
        if (told)
            tell([](WebEngineClient& client) {
                client.engineDidFailLoad(
                    core::makeError("stopped", static_cast<int>(WebLoadError::Cancelled)));
            });
    }

    template <class F> void tell(F f) {
        std::weak_ptr<Token> alive = m_token;
        core::RunLoop::current().post([this, alive, f] {
            if (!alive.expired() && m_client) f(*m_client);
        });
    }

    // What the running engine tells. Its first decision and start of a page are those of the
    // load told already: nothing else was loading in it (its address may read otherwise, as
    // the engine writes it).
    bool engineShouldStartLoad(const WebRequest& request) override {
        if (m_toldLoad && !m_toldDecided && request.topLevel()) {
            m_toldDecided = true;
            return true;
        }
        return !m_client || m_client->engineShouldStartLoad(request);
    }
    void engineDidStartLoad() override {
        if (m_toldLoad) {
            m_toldLoad = m_toldDecided = false;
            return;
        }
        if (m_client) m_client->engineDidStartLoad();
    }
    void engineDidFinishLoad() override {
        m_toldLoad = m_toldDecided = false;
        if (m_client) m_client->engineDidFinishLoad();
    }
    void engineDidFailLoad(const core::Error& error) override {
        m_toldLoad = m_toldDecided = false;
        if (m_client) m_client->engineDidFailLoad(error);
    }
    void engineDidChangePicture() override {
        if (m_client) m_client->engineDidChangePicture();
    }

    std::shared_ptr<Token> m_token;
    std::unique_ptr<WebEngine> m_engine;
    WebEngineClient* m_client = nullptr;
    bool m_begun = false;
    std::vector<Call> m_calls;
    std::optional<Load> m_load;
    std::uint64_t m_loadCount = 0;
    graphics::Size m_size;
    bool m_sized = false;
    // A load told before the start was given to the engine: until its start, and whether the
    // engine has asked about it.
    bool m_toldLoad = false;
    bool m_toldDecided = false;
};

} // namespace

struct WebEngineLauncher::State : std::enable_shared_from_this<State> {
    explicit State(Start s) : steps(std::move(s)) {}
    ~State() {
        if (loading.joinable()) loading.join();
    }

    Start steps;
    bool begun = false;
    bool loaded = false;
    bool shown = false;
    bool started = false;
    std::string loadError;
    std::thread loading;
    WebEngineFactory running;
    std::vector<std::weak_ptr<WaitingEngine::Token>> waiting;

    // At the first engine asked for: once its screen has been shown, the slow part on a thread
    // (begun earlier, the load's page faults and mappings held up the drawing of that screen).
    void begin() {
        begun = true;
        std::weak_ptr<State> weak = weak_from_this();
        Frames::afterNextShown([weak] {
            if (auto self = weak.lock()) {
                self->shown = true;
                self->load();
            }
        });
    }

    void load() {
        std::weak_ptr<State> weak = weak_from_this();
        auto ended = [weak](std::string error) {
            if (auto self = weak.lock()) {
                self->loaded = true;
                self->loadError = std::move(error);
                self->finish();
            }
        };
        try {
            loading = std::thread([load = steps.load, poster = core::RunLoop::current().poster(), ended] {
                std::string error = load ? load() : std::string();
                poster.post([ended, error = std::move(error)] { ended(error); });
            });
        } catch (const std::system_error&) {
            // No thread to be had: the load runs on a later turn of this one.
            core::RunLoop::current().post(
                [load = steps.load, ended] { ended(load ? load() : std::string()); });
        }
    }

    // Once the load has ended and the screen has been shown: the engine starts, and the
    // engines that waited get theirs.
    void finish() {
        if (!loaded || !shown || started) return;
        started = true;
        if (loading.joinable()) loading.join();
        running = steps.start ? steps.start(loadError) : WebEngineFactory();
        for (const auto& weak : std::exchange(waiting, {}))
            if (auto token = weak.lock(); token && token->engine)
                token->engine->begin(running ? running() : nullptr);
    }

    std::unique_ptr<WebEngine> make() {
        if (started) return running ? running() : nullptr;
        auto engine = std::make_unique<WaitingEngine>();
        waiting.push_back(engine->token());
        if (!begun) begin();
        return engine;
    }
};

WebEngineLauncher::WebEngineLauncher(Start start) : m_state(std::make_shared<State>(std::move(start))) {}

WebEngineLauncher::~WebEngineLauncher() = default;

WebEngineFactory WebEngineLauncher::factory() const {
    std::weak_ptr<State> weak = m_state;
    return [weak]() -> std::unique_ptr<WebEngine> {
        auto state = weak.lock();
        return state ? state->make() : nullptr;
    };
}

bool WebEngineLauncher::isRunning() const {
    return m_state->started && m_state->running;
}

} // namespace ui
