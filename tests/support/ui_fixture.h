#pragma once

#include "platform/core/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A fresh application on a manual clock with the fixed font metrics, and a key window of
// the default screen.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        previousMetrics = graphics::FontMetrics::setCurrent(graphics::FontMetrics::fixed());
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        window = std::make_shared<ui::Window>();
        window->setBackgroundColor(ui::Color::white());
        window->makeKeyAndVisible();
    }
    // Before the members of derived fixtures go: giving up the focus may still call them.
    void TearDown() override {
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        graphics::FontMetrics::setCurrent(previousMetrics);
    }

    // Records the names of the notifications posted, in order.
    std::vector<std::string>& record(const std::vector<std::string>& names) {
        for (const auto& name : names)
            foundation::NotificationCenter::of(loop).addObserver(observer, name,
                                                                 [this](const foundation::Notification& n) {
                                                                     posted.push_back(n.name);
                                                                     notifications.push_back(n);
                                                                 });
        return posted;
    }

    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    std::shared_ptr<const graphics::FontMetrics> previousMetrics;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::vector<std::string> posted;
    std::vector<foundation::Notification> notifications;
};
