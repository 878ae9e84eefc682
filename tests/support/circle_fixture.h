#pragma once

// The circle's views on a key window of a chosen screen, on a manual clock, with the fixed
// font metrics (CJK 14 wide at 14 points, so positions and heights are exact).

#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <memory>

class CircleTest : public school::test::AppTest {
protected:
    CircleTest() { openWindow({320, 568}); }
    ~CircleTest() override {
        driver.reset();
        window.reset();
    }

    // A new key window for a screen of that size.
    void openWindow(ui::Size screen) {
        ui::Screen::main().setSize(screen);
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
    }

    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
};
