// The web page benchmark's floor: the browser engine alone, through its own C interface, with
// nothing of this project's code. It loads a page as the program's engine is set up to (an
// offscreen window of the page's size in points at the screen's scale, drawn in software, an
// ephemeral context) and says when the load has finished.
//
//   web_page_floor URL SCALE           one first load: the engine's libraries are linked, so the
//                                      process's start maps them; prints "loaded RSS_BEFORE
//                                      RSS_SHOWN" (MiB) at the finished load, then ends. The
//                                      benchmark times it from the launch.
//   web_page_floor URL SCALE --serve   loads once to start the engine, prints "ready", then for
//                                      each line read loads the page again in a view of its own
//                                      and prints the milliseconds of that load.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtk/gtk.h>
#include <iostream>
#include <string>
#include <webkit2/webkit2.h>

namespace {

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

struct Load {
    GMainLoop* loop = nullptr;
    bool failed = false;
};

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) g_main_loop_quit(static_cast<Load*>(data)->loop);
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
    static_cast<Load*>(data)->failed = true;
    return FALSE; // the finished load follows
}

// Loads url in a view of its own until the load has finished; whether it did without failing.
bool load(WebKitWebContext* context, const char* url, double scale) {
    GtkWidget* window = gtk_offscreen_window_new();
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_web_view_set_zoom_level(view, scale);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    const int width = static_cast<int>(320 * scale);
    const int height = static_cast<int>(504 * scale);
    gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
    gtk_window_resize(GTK_WINDOW(window), width, height);
    gtk_widget_show_all(window);
    Load state;
    state.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), &state);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), &state);
    webkit_web_view_load_uri(view, url);
    g_main_loop_run(state.loop);
    g_main_loop_unref(state.loop);
    g_signal_handlers_disconnect_by_data(view, &state);
    gtk_widget_destroy(window);
    return !state.failed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: web_page_floor URL SCALE [--serve]\n");
        return 2;
    }
    const double before = residentMiB();
    const char* url = argv[1];
    const double scale = std::atof(argv[2]);
    const bool serve = argc > 3 && std::strcmp(argv[3], "--serve") == 0;
    gdk_set_allowed_backends("x11");
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (!load(context, url, scale)) return 1;
    if (!serve) {
        std::printf("loaded %.1f %.1f\n", before, residentMiB());
        std::fflush(stdout);
        return 0;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto start = std::chrono::steady_clock::now();
        if (!load(context, url, scale)) return 1;
        std::printf(
            "%.3f\n",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::fflush(stdout);
    }
    return 0;
}
