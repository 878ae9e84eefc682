#pragma once

// The contacts side's views on a key window of the default 320 x 568 screen, on a manual
// clock with the fixed font metrics, a fresh session under a temporary data root, and a
// file server on loopback: "/pic/<name>" answers a small PNG at once, "/slow/<name>" only
// once the test opens the gate.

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
#include "common/session/AppConfig.h"
#include "common/images/ImageDownloader.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "tests/platform/net/TestHttpServer.h"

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

class ContactsTest : public ::testing::Test {
protected:
    ContactsTest() {
        previousMetrics = graphics::FontMetrics::setCurrent(graphics::FontMetrics::fixed());
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        foundation::Paths::setDataRoot(root.path());
        savedConfig = AppConfig::current();
        foundation::Config config = savedConfig;
        config.fileServer = files.base();
        AppConfig::set(config);
        Util::resetSharedInstancesForTesting();
        user = Util::getCurrentUserInfo();
        user->chatPersonIconPath = root.file("icon_uid.plist");
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
    }
    ~ContactsTest() override {
        driver.reset();
        window.reset();
        ImageDownloader::resetShared();
        Util::resetSharedInstancesForTesting();
        AppConfig::set(savedConfig);
        foundation::Paths::setDataRoot("");
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        graphics::FontMetrics::setCurrent(previousMetrics);
    }

    // Runs the loop until the downloader has nothing left, for real time at most 5 s.
    bool picturesArrived() {
        return loop.runUntil([] { return ImageDownloader::shared().pendingDownloads() == 0; },
                             std::chrono::seconds(5));
    }

    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory root;
    PictureServer files;
    foundation::Config savedConfig;
    std::shared_ptr<const graphics::FontMetrics> previousMetrics;
    std::shared_ptr<UserData> user;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace contacts_test
