#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/WebView.h"
#include "common/requests/WebLoading.h"
#include "tests/platform/net/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace school;

namespace {

struct Recorder : ui::WebViewDelegate {
    std::vector<std::string> events;
    void webViewDidFinishLoad(ui::WebView& w) override { events.push_back("finish " + w.title()); }
    void webViewDidFailLoad(ui::WebView&, const core::Error&) override { events.push_back("fail"); }
};

TEST(GuideWebLoading, WebViewsLoadNetworkPagesThroughTheAppsClient) {
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    net::test::TestHttpServer http;
    http.server().Get("/update", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<title>更新</title><p>说明</p>", "text/html; charset=utf-8");
    });
    http.start();
    auto client = std::make_shared<net::HttpClient>(loop);
    WebLoading::install(client);
    auto web = ui::WebView::create({0, 0, 320, 480});
    auto recorder = std::make_shared<Recorder>();
    web->setDelegate(recorder);

    web->loadRequest(http.url("/update"));
    ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, core::seconds(5)));
    web->loadRequest(http.url("/missing"));
    ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, core::seconds(5)));
    client.reset();
    web->loadRequest(http.url("/update"));
    ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading(); }, core::seconds(5)));
    WebLoading::uninstall();

    EXPECT_EQ(recorder->events, (std::vector<std::string>{"finish 更新", "fail", "fail"}));
    EXPECT_EQ(web->document().text, "说明");
}

} // namespace
