#pragma once

#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <memory>

// A key window of the default 320 x 568 screen in an environment of its own (a manual clock,
// the fixed font metrics, so that sizes of texts are exact).
class WidgetsTest : public school::test::AppTest {
protected:
    WidgetsTest() {
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
    }

    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
};
