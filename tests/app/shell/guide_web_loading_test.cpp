/*
 * Checks that a WebView fetches network pages through the transport handed to WebLoading::install,
 * using a fake transport that answers on a run loop driven by a manual clock. Three loads run in
 * order, and runUntilIdle drains each one before the next starts. Recorder collects the delegate
 * callbacks so the last expectations can check their order and the document left behind.
 */
#include "common/requests/WebLoading.h"
#include "platform/core/RunLoop.h"
#include "platform/net/testing/FakeHttpTransport.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

using namespace school;

namespace {

struct Recorder : ui::WebViewDelegate {
    std::vector<std::string> events;
    void webViewDidFinishLoad(ui::WebView& w) override { events.push_back("finish " + w.title()); }
    void webViewDidFailLoad(ui::WebView&, const core::Error&) override { events.push_back("fail"); }
};

TEST(GuideWebLoading, WebViewsLoadNetworkPagesThroughTheAppsTransport) {
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    auto transport = std::make_shared<net::FakeHttpTransport>(loop);
    // Only the exact update URL gets a 200 page; any other URL, such as /missing, gets a 404
    // status failure.
    transport->setResponder([](const net::FakeHttpTransport::Request& request) {
        net::HttpResponse response;
        if (request.url != "http://127.0.0.1:8080/update") {
            response.failure = net::HttpFailure::Status;
            response.status = 404;
            response.error = "HTTP 404";
            return response;
        }
        response.status = 200;
        response.body = "<title>更新</title><p>说明</p>";
        return response;
    });
    WebLoading::install(transport);
    auto web = ui::WebView::create({0, 0, 320, 480});
    auto recorder = std::make_shared<Recorder>();
    web->setDelegate(recorder);

    web->loadRequest("http://127.0.0.1:8080/update");
    loop.runUntilIdle();
    EXPECT_FALSE(web->isLoading());
    web->loadRequest("http://127.0.0.1:8080/missing");
    loop.runUntilIdle();
    EXPECT_FALSE(web->isLoading());
    // The test drops its own transport handle before the third load, which is expected to fail as
    // well.
    transport.reset();
    web->loadRequest("http://127.0.0.1:8080/update");
    loop.runUntilIdle();
    EXPECT_FALSE(web->isLoading());
    WebLoading::uninstall();

    // "更新" comes from the first page's title element, and the document text is expected to stay
    // that page's body after both failures.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"finish 更新", "fail", "fail"}));
    EXPECT_EQ(web->document().text, "说明");
}

} // namespace
