#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {

// A long list with three kinds of rows a finger may go down on: a plain view, a text with
// tap and long-press recognisers (a post's text) and a button (a poster's name).
struct ScrollTouchTest : UiTest {
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect(0, 0, 320, 568));
    std::shared_ptr<Button> button = Button::create(ButtonType::Custom, {100, 200, 120, 100});
    std::shared_ptr<int> target = std::make_shared<int>(0);
    std::vector<std::string> events;

    ScrollTouchTest() {
        list->setContentSize({320, 3000});
        window->addSubview(list);
        list->addSubview(View::create({0, 0, 320, 100}));
        auto text = View::create({0, 100, 320, 100});
        text->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
        text->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>());
        list->addSubview(text);
        list->addSubview(button);
        const std::pair<unsigned, const char*> kinds[] = {{ControlEvent::TouchDown, "down"},
                                                          {ControlEvent::TouchUpInside, "up inside"},
                                                          {ControlEvent::TouchUpOutside, "up outside"},
                                                          {ControlEvent::TouchCancel, "cancel"}};
        for (auto [event, name] : kinds)
            button->addTarget(target, event, [this, name = std::string(name)] { events.push_back(name); });
    }

    // A finger from `from` by `by`, in five moves, as the driver and the window drag.
    void drag(Point from, Point by) {
        window->touchDown(from);
        for (int i = 1; i <= 5; ++i)
            window->touchMove({from.x + by.x * i / 5, from.y + by.y * i / 5});
        window->touchUp({from.x + by.x, from.y + by.y});
        loop.runUntilIdle();
    }
};

} // namespace

TEST_F(ScrollTouchTest, AFingerScrollsTheListWhateverRowItWentDownOn) {
    const struct {
        const char* on;
        double y;
    } cases[] = {
        {"a plain view", 50}, {"a text with tap and long-press recognisers", 150}, {"a button", 250}};
    for (const auto& c : cases) {
        list->setContentOffset({0, 0});
        drag({160, c.y}, {0, -100});
        EXPECT_EQ(list->contentOffset().y, 100) << c.on;
        EXPECT_FALSE(list->isDragging()) << c.on;
    }
    // The button let the touch go: no action of a tap or a release fired.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ScrollTouchTest, TheButtonKeepsATapAndADragAcrossAListThatOnlyScrollsDown) {
    window->touchDown({160, 250});
    window->touchUp({160, 250});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));

    events.clear();
    drag({160, 250}, {-150, 0});
    EXPECT_EQ(list->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up outside"}));
}
