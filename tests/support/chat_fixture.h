#pragma once

// The chat's views on a key window of a chosen screen, on a manual clock, with the fixed
// font metrics (text sizes are exact), a small emoticon dictionary, a data root of its own,
// and head pictures served from the downloader's memory cache (no network).

#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace chat_test {

using namespace school;

// Log lines and notifications by name, as they happened.
class Recorder {
public:
    Recorder() {
        m_previousSink = core::Log::setSink([this](std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    ~Recorder() { core::Log::setSink(m_previousSink); }

    void observe(const std::string& name) {
        foundation::NotificationCenter::defaultCenter().addObserver(
            m_owner, name, [this](const foundation::Notification& note) { m_posts.push_back(note); });
    }
    std::vector<foundation::Notification> posts(const std::string& name) const {
        std::vector<foundation::Notification> out;
        for (const auto& note : m_posts)
            if (note.name == name) out.push_back(note);
        return out;
    }
    int lineCount(const std::string& line) const {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
    }

private:
    std::shared_ptr<int> m_owner = std::make_shared<int>(0);
    std::vector<foundation::Notification> m_posts;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    core::Log::Sink m_previousSink;
};

class ChatTest : public school::test::AppTest {
protected:
    ChatTest() {
        user = Util::getCurrentUserInfo();
        // Two emoticons whose texts are one and two UTF-16 units long.
        user->emojiDic = foundation::Value::object({{"[微笑]", "\U0001F60A"}, {"[爱心]", "\u2764"}});
        openWindow({320, 568});
    }
    ~ChatTest() override {
        driver.reset();
        window.reset();
    }

    // A new key window for a screen of that size (a pad from 768 points wide).
    void openWindow(ui::Size screen) {
        ui::Screen::main().setSize(screen);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
    }

    // The head picture of that key comes from the memory cache, as after an earlier download.
    void seedHeadPicture(const std::string& key, std::shared_ptr<graphics::Image> image) {
        ImageDownloader::shared().cache()->storeInMemory(
            foundation::format("%@%@", AppConfig::fileServer(), key), std::move(image));
    }

    std::shared_ptr<UserData> user;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace chat_test
