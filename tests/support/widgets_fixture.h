#pragma once

#include "platform/core/RunLoop.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>
#include <memory>

// A key window of the default 320 x 568 screen on a manual clock, with the fixed font
// metrics, so that sizes of texts are exact.
class WidgetsTest : public ::testing::Test {
protected:
    WidgetsTest() {
        previousMetrics = graphics::FontMetrics::setCurrent(graphics::FontMetrics::fixed());
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
    }
    void TearDown() override {
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        graphics::FontMetrics::setCurrent(previousMetrics);
    }

    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    std::shared_ptr<const graphics::FontMetrics> previousMetrics;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
};
