#pragma once

// The contacts side's views on a key window of the default 320 x 568 screen, on a manual
// clock with the fixed font metrics, a fresh session under a temporary data root, and a
// file server on loopback: "/pic/<name>" answers a small PNG at once, "/slow/<name>" only
// once the test opens the gate.

#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"
#include "tests/support/io_wait.h"
#include "tests/support/test_http_server.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace school;

namespace contacts_test {

class PictureServer {
public:
    PictureServer() {
        auto png = graphics::Image::create(6, 6, 1.0, graphics::Color::red())->pngData();
        m_png.assign(png->begin(), png->end());
        m_server.server().Get(R"(/(pic|slow)/.*)",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  {
                                      std::lock_guard lock(m_mutex);
                                      m_paths.push_back(req.path);
                                  }
                                  if (req.matches[1] == "slow") gate.wait();
                                  res.set_content(m_png, "image/png");
                              });
        m_server.start();
    }
    ~PictureServer() {
        gate.open();
        m_server.stop();
    }
    std::string base() const { return m_server.url("/"); }
    std::vector<std::string> paths() {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

    net::test::Gate gate;

private:
    net::test::TestHttpServer m_server;
    std::string m_png;
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

class ContactsTest : public school::test::AppTest {
protected:
    ContactsTest() : AppTest(Network::Real) {
        foundation::Config config = env().config();
        config.fileServer = files.base();
        AppConfig::set(config);
        user = Util::getCurrentUserInfo();
        user->paths().chatPersonIconPath = dataDir.file("icon_uid.plist");
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
    }
    ~ContactsTest() override {
        driver.reset();
        window.reset();
    }

    // Runs the loop until the downloader has nothing left, within the bound on real I/O.
    bool picturesArrived() {
        return loop.runUntil([] { return ImageDownloader::shared().pendingDownloads() == 0; },
                             test_support::kIoWait);
    }

    PictureServer files;
    std::shared_ptr<UserData> user;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace contacts_test
