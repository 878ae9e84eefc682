/*
 * Routes the web views' page loading through the app's HTTP client with one global loader, which
 * install sets and uninstall clears.
 */
#include "common/requests/WebLoading.h"

#include "platform/net/HttpTransport.h"
#include "platform/ui/WebView.h"

namespace school {

void WebLoading::install(const std::shared_ptr<net::HttpTransport>& transport) {
    // Held weakly so that the loader, which the web view layer keeps, does not keep the client
    // alive.
    std::weak_ptr<net::HttpTransport> weak = transport;
    ui::WebView::setNetworkLoader([weak](const std::string& url, ui::WebView::LoadCompletion done) {
        auto client = weak.lock();
        if (!client) {
            done(core::makeError("no HTTP client for " + url));
            return;
        }
        client->get(url, [done = std::move(done)](const net::HttpResponse& response) {
            if (!response.ok()) {
                done(core::makeError(response.error));
                return;
            }
            // A successful load hands back the body together with the response's final URL.
            done(ui::WebView::Response{response.body, response.finalUrl});
        });
    });
}

void WebLoading::uninstall() {
    ui::WebView::setNetworkLoader({});
}

} // namespace school
