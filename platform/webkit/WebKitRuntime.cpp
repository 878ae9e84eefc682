// The only source that includes the toolkit's and the engine's headers: they are large, and
// nothing else needs them.
#include "platform/webkit/WebKitRuntime.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"
#include "platform/webkit/SanitizerSuppressions.h"

#include <asio/posix/stream_descriptor.hpp>
#include <asio/steady_timer.hpp>
#include <cairo.h>
#include <cstring>
#include <gtk/gtk.h>
#include <map>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

namespace webkit {

namespace {

// Turns a GLib main context inside a core::RunLoop: each turn dispatches what is ready, then
// waits for the context's descriptors through the loop's reactor and for its next timeout
// through the loop's timers. So the engine's events run on the main thread, between the app's.
class GlibPump {
public:
    GlibPump(core::RunLoop& loop, GMainContext* context)
        : m_loop(loop), m_context(context), m_timer(loop.io()) {
        schedule();
    }
    ~GlibPump() {
        m_stopped = true;
        disarm();
    }

    // Runs a turn soon (after the engine was asked for something, its answer may be ready).
    void schedule() {
        if (m_scheduled || m_stopped) return;
        m_scheduled = true;
        m_loop.post([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.expired()) return;
            m_scheduled = false;
            turn();
        });
    }

private:
    void turn() {
        if (m_stopped) return;
        disarm();
        if (!g_main_context_acquire(m_context)) return;
        gint priority = 0;
        g_main_context_prepare(m_context, &priority);
        gint timeout = -1;
        std::vector<GPollFD> fds(8);
        for (;;) {
            const gint n = g_main_context_query(m_context, priority, &timeout, fds.data(),
                                                static_cast<gint>(fds.size()));
            if (n <= static_cast<gint>(fds.size())) {
                fds.resize(static_cast<std::size_t>(n));
                break;
            }
            fds.resize(static_cast<std::size_t>(n));
        }
        if (!fds.empty()) g_poll(fds.data(), static_cast<guint>(fds.size()), 0);
        const bool ready =
            g_main_context_check(m_context, priority, fds.data(), static_cast<gint>(fds.size()));
        if (ready) g_main_context_dispatch(m_context);
        g_main_context_release(m_context);
        if (m_stopped) return;
        if (ready) {
            schedule();
            return;
        }
        arm(fds, timeout);
    }

    // Waits for any of the descriptors or the timeout, then turns again.
    void arm(const std::vector<GPollFD>& fds, gint timeout) {
        const std::uint64_t generation = ++m_generation;
        auto wake = [this, generation, alive = std::weak_ptr<int>(m_alive)](const std::error_code& ec) {
            if (alive.expired() || ec == asio::error::operation_aborted || generation != m_generation) return;
            schedule();
        };
        // One watcher per descriptor, whatever number of entries name it.
        std::map<int, gushort> events;
        for (const GPollFD& fd : fds)
            events[fd.fd] |= fd.events;
        for (const auto& [fd, what] : events) {
            auto watcher = std::make_unique<asio::posix::stream_descriptor>(m_loop.io());
            std::error_code ec;
            watcher->assign(fd, ec);
            if (ec) continue;
            if (what & (G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR))
                watcher->async_wait(asio::posix::stream_descriptor::wait_read, wake);
            if (what & G_IO_OUT) watcher->async_wait(asio::posix::stream_descriptor::wait_write, wake);
            m_watchers.push_back(std::move(watcher));
        }
        // The context's timeouts are of the real clock, whatever clock the app's timers follow.
        if (timeout >= 0) {
            m_timer.expires_after(std::chrono::milliseconds(timeout));
            m_timer.async_wait(wake);
        }
    }

    void disarm() {
        ++m_generation;
        m_timer.cancel();
        // The descriptors belong to the context: give them back without closing them.
        for (auto& watcher : m_watchers) {
            std::error_code ec;
            watcher->cancel(ec);
            watcher->release();
        }
        m_watchers.clear();
    }

    core::RunLoop& m_loop;
    GMainContext* m_context;
    std::vector<std::unique_ptr<asio::posix::stream_descriptor>> m_watchers;
    asio::steady_timer m_timer;
    std::uint64_t m_generation = 0;
    bool m_scheduled = false;
    bool m_stopped = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

core::Error engineError(ui::WebLoadError code, std::string message) {
    return core::makeError(std::move(message), static_cast<int>(code));
}

std::string textOf(const char* text) {
    return text ? std::string(text) : std::string();
}

ui::WebNavigationType navigationTypeOf(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return ui::WebNavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return ui::WebNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return ui::WebNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return ui::WebNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return ui::WebNavigationType::FormResubmitted;
    default:
        return ui::WebNavigationType::Other;
    }
}

std::shared_ptr<graphics::Image> imageOf(cairo_surface_t* surface, double scale) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0 || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    auto image = graphics::Image::create(width, height, scale);
    const unsigned char* source = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(reinterpret_cast<unsigned char*>(image->mutableData()) +
                        static_cast<std::size_t>(y) * image->stride(),
                    source + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width) * 4);
    return image;
}

} // namespace

struct WebKitRuntime::Shared {
    core::RunLoop& loop;
    std::unique_ptr<GlibPump> pump;
    WebKitWebContext* context = nullptr;
    std::vector<GTlsDatabase*> authorities;
    // Pixels per point of the engine's pictures.
    double scale = 1;
    bool ended = false;

    explicit Shared(core::RunLoop& l) : loop(l) {}
    ~Shared() {
        for (GTlsDatabase* db : authorities)
            g_object_unref(db);
        if (context) g_object_unref(context);
    }

    // Whether a certificate the system does not know was issued for host by one of the
    // configured authorities.
    bool trusted(GTlsCertificate* certificate, const std::string& uri) const {
        GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (!parsed) return false;
        GSocketConnectable* identity = g_network_address_new(
            g_uri_get_host(parsed),
            static_cast<guint16>(g_uri_get_port(parsed) > 0 ? g_uri_get_port(parsed) : 443));
        g_uri_unref(parsed);
        bool ok = false;
        for (GTlsDatabase* db : authorities) {
            const GTlsCertificateFlags flags =
                g_tls_database_verify_chain(db, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                            identity, nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, nullptr);
            if (flags == 0) {
                ok = true;
                break;
            }
        }
        g_object_unref(identity);
        return ok;
    }
};

namespace {

// One engine view in an offscreen window.
class WebKitEngine final : public ui::WebEngine {
public:
    explicit WebKitEngine(std::shared_ptr<WebKitRuntime::Shared> shared) : m_shared(std::move(shared)) {
        m_cancellable = g_cancellable_new();
        m_window = gtk_offscreen_window_new();
        m_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(m_shared->context));
        WebKitSettings* settings = webkit_web_view_get_settings(m_view);
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        // The page is laid out in points and drawn at the screen's pixels, as on the device:
        // a zoom of the scale in a view of the scale's size.
        webkit_web_view_set_zoom_level(m_view, m_shared->scale);
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
        // The offscreen window tells of every change of what it shows: a page that changes
        // after its load (a script filling it) is drawn again.
        g_signal_connect(m_window, "damage-event", G_CALLBACK(&WebKitEngine::onDamage), this);
        g_signal_connect(m_view, "decide-policy", G_CALLBACK(&WebKitEngine::onDecidePolicy), this);
        g_signal_connect(m_view, "load-changed", G_CALLBACK(&WebKitEngine::onLoadChanged), this);
        g_signal_connect(m_view, "load-failed", G_CALLBACK(&WebKitEngine::onLoadFailed), this);
        g_signal_connect(m_view, "load-failed-with-tls-errors", G_CALLBACK(&WebKitEngine::onTlsErrors), this);
        setSize({320, 480});
        gtk_widget_show_all(m_window);
    }

    ~WebKitEngine() override {
        g_cancellable_cancel(m_cancellable);
        g_signal_handlers_disconnect_by_data(m_view, this);
        g_signal_handlers_disconnect_by_data(m_window, this);
        gtk_widget_destroy(m_window);
        g_object_unref(m_cancellable);
        wake();
    }

    void setClient(ui::WebEngineClient* client) override { m_client = client; }

    void loadURL(const std::string& url) override {
        webkit_web_view_load_uri(m_view, url.c_str());
        wake();
    }
    void loadHTML(const std::string& html, const std::string& baseURL) override {
        webkit_web_view_load_html(m_view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
        wake();
    }
    void stopLoading() override {
        webkit_web_view_stop_loading(m_view);
        wake();
    }
    bool canGoBack() const override { return webkit_web_view_can_go_back(m_view); }
    void goBack() override {
        webkit_web_view_go_back(m_view);
        wake();
    }
    std::string mainDocumentURL() const override { return textOf(webkit_web_view_get_uri(m_view)); }

    void evaluate(const std::string& script, ScriptCompletion done) override {
        auto* call = new Call<ScriptCompletion>{m_alive, std::move(done)};
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, m_cancellable, &WebKitEngine::onEvaluated,
                                            call);
        wake();
    }

    void setSize(graphics::Size size) override {
        const int width = std::max(1, static_cast<int>(size.width * m_shared->scale));
        const int height = std::max(1, static_cast<int>(size.height * m_shared->scale));
        gtk_widget_set_size_request(GTK_WIDGET(m_view), width, height);
        gtk_window_resize(GTK_WINDOW(m_window), width, height);
        wake();
    }

    void snapshot(SnapshotCompletion done) override {
        auto* call = new Call<SnapshotCompletion>{m_alive, std::move(done), m_shared->scale};
        webkit_web_view_get_snapshot(m_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                     m_cancellable, &WebKitEngine::onSnapshot, call);
        wake();
    }

    // Taps reach the page as a press, a release and a click on the element at that point,
    // which gets the focus when it takes one.
    void tap(graphics::Point point) override {
        const std::string script = "(function(x,y){var e=document.elementFromPoint(x,y);if(!e)return;"
                                   "var o={bubbles:true,cancelable:true,clientX:x,clientY:y,view:window};"
                                   "e.dispatchEvent(new MouseEvent('mousedown',o));if(e.focus)e.focus();"
                                   "e.dispatchEvent(new MouseEvent('mouseup',o));e.click();})(" +
                                   std::to_string(point.x) + "," + std::to_string(point.y) + ");";
        evaluate(script, [](core::Result<std::string>) {});
    }
    void scroll(double dx, double dy) override {
        evaluate("window.scrollBy(" + std::to_string(dx) + "," + std::to_string(dy) + ");",
                 [](core::Result<std::string>) {});
    }
    void typeText(const std::string& text) override {
        evaluate("document.execCommand('insertText',false," + nlohmann::json(text).dump() + ");",
                 [](core::Result<std::string>) {});
    }

private:
    template <class F> struct Call {
        std::weak_ptr<int> alive;
        F done;
        double scale = 1;
    };

    static void onEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call<ScriptCompletion>> call(static_cast<Call<ScriptCompletion>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (call->alive.expired()) {
            if (error) g_error_free(error);
            if (value) g_object_unref(value);
            return;
        }
        if (!value) {
            const std::string message = error ? error->message : "the script gave nothing";
            if (error) g_error_free(error);
            call->done(engineError(ui::WebLoadError::Script, message));
            return;
        }
        // The engine drops the script context of its results some seconds after the last one and
        // makes a new one for the next; one result kept for the whole process keeps one context.
        static JSCValue* keptResult = static_cast<JSCValue*>(g_object_ref(value));
        (void)keptResult;
        std::string text;
        if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            char* s = jsc_value_to_string(value);
            text = textOf(s);
            g_free(s);
        }
        g_object_unref(value);
        call->done(std::move(text));
    }

    static void onSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call<SnapshotCompletion>> call(static_cast<Call<SnapshotCompletion>*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error) g_error_free(error);
        std::shared_ptr<graphics::Image> image = imageOf(surface, call->scale);
        if (surface) cairo_surface_destroy(surface);
        if (!call->alive.expired()) call->done(std::move(image));
    }

    static gboolean onDamage(GtkWidget*, GdkEventExpose*, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        // One word for all the damage of a turn.
        if (!self->m_damageTold) {
            self->m_damageTold = true;
            self->tell([self](ui::WebEngineClient& client) {
                self->m_damageTold = false;
                client.engineDidChangePicture();
            });
        }
        return FALSE;
    }

    // Decisions wait for the loop's next turn, so that the app answers outside the engine's
    // own call (it may close the page there).
    static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        ui::WebRequest request;
        request.url = textOf(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        request.navigationType = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
        // A frame's navigation names its frame (an unnamed one with the empty name); the page's
        // own names none.
        const bool frame = webkit_navigation_action_get_frame_name(action) != nullptr;
        request.mainDocumentURL = frame ? textOf(webkit_web_view_get_uri(view)) : request.url;
        if (frame && request.mainDocumentURL == request.url) request.mainDocumentURL += "#frame";
        g_object_ref(decision);
        self->m_shared->loop.post([alive = std::weak_ptr<int>(self->m_alive), self, decision, request] {
            bool allow = false;
            if (!alive.expired()) allow = !self->m_client || self->m_client->engineShouldStartLoad(request);
            if (allow)
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
            if (!alive.expired()) self->wake();
        });
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            self->m_failed = false;
            self->tell([](ui::WebEngineClient& client) { client.engineDidStartLoad(); });
        } else if (event == WEBKIT_LOAD_FINISHED) {
            // A failed load finishes too, after its failure was told.
            if (!self->m_failed)
                self->tell([](ui::WebEngineClient& client) { client.engineDidFinishLoad(); });
            self->m_failed = false;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        self->m_failed = true;
        const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                               g_error_matches(error, WEBKIT_POLICY_ERROR,
                                               WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
        core::Error failure = engineError(cancelled ? ui::WebLoadError::Cancelled : ui::WebLoadError::Network,
                                          textOf(error ? error->message : nullptr) + ": " + textOf(uri));
        self->tell([failure](ui::WebEngineClient& client) { client.engineDidFailLoad(failure); });
        // The app draws its own failure picture instead of the engine's error page.
        return TRUE;
    }

    // A certificate the system does not know: trusted when one of the configured authorities
    // issued it for that host, then loaded again; otherwise the load fails.
    static gboolean onTlsErrors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags, gpointer data) {
        auto* self = static_cast<WebKitEngine*>(data);
        const std::string address = textOf(uri);
        if (!self->m_shared->trusted(certificate, address)) return FALSE;
        GUri* parsed = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (!parsed) return FALSE;
        webkit_web_context_allow_tls_certificate_for_host(self->m_shared->context, certificate,
                                                          g_uri_get_host(parsed));
        g_uri_unref(parsed);
        webkit_web_view_load_uri(view, address.c_str());
        return TRUE;
    }

    // The engine may have an answer soon: turn its context.
    void wake() {
        if (m_shared->pump) m_shared->pump->schedule();
    }

    template <class F> void tell(F f) {
        m_shared->loop.post([alive = std::weak_ptr<int>(m_alive), this, f] {
            if (!alive.expired() && m_client) f(*m_client);
        });
    }

    std::shared_ptr<WebKitRuntime::Shared> m_shared;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    GCancellable* m_cancellable = nullptr;
    ui::WebEngineClient* m_client = nullptr;
    bool m_failed = false;
    bool m_damageTold = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace

core::Result<std::unique_ptr<WebKitRuntime>> WebKitRuntime::start(core::RunLoop& loop, Options options) {
    static bool started = false;
    static bool available = false;
    if (!started) {
        started = true;
        const char* display = g_getenv("DISPLAY");
        if (!display || !*display) return core::makeError("no display");
        // Only the X display is used; the engine draws in software.
        gdk_set_allowed_backends("x11");
        g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
        available = gtk_init_check(nullptr, nullptr);
    }
    if (!available) return core::makeError("the display cannot be opened");
    auto shared = std::make_shared<Shared>(loop);
    shared->scale = options.scale > 0 ? options.scale : 1;
    shared->context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(shared->context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    for (const std::string& file : options.caFiles) {
        GError* error = nullptr;
        GTlsDatabase* db = g_tls_file_database_new(file.c_str(), &error);
        if (db)
            shared->authorities.push_back(db);
        else
            core::Log::line("web pages: cannot read the authority " + file + ": " +
                            textOf(error ? error->message : nullptr));
        if (error) g_error_free(error);
    }
    shared->pump = std::make_unique<GlibPump>(loop, g_main_context_default());
    return std::unique_ptr<WebKitRuntime>(new WebKitRuntime(std::move(shared)));
}

WebKitRuntime::WebKitRuntime(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

WebKitRuntime::~WebKitRuntime() {
    m_shared->ended = true;
    // What the engine still has to tidy up runs before the pump stops.
    for (int i = 0; i < 50 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    m_shared->pump.reset();
}

ui::WebEngineFactory WebKitRuntime::factory() const {
    std::weak_ptr<Shared> weak = m_shared;
    return [weak]() -> std::unique_ptr<ui::WebEngine> {
        auto shared = weak.lock();
        if (!shared || shared->ended) return nullptr;
        return std::make_unique<WebKitEngine>(shared);
    };
}

} // namespace webkit
