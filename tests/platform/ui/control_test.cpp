/*
 * Tests controls and gesture recognizers by sending touches through the fixture's window. Buttons
 * report touches as target actions, which the fixture logs by name. A button placed in a scrolling
 * list must give up its touch to a vertical scroll, and it then sends a cancel. Further tests
 * check per-state titles, image and title layout with insets, a switch and a segmented control by
 * state and by drawn pixels, and how tap, long-press and pan recognizers take touches from their
 * view, leave touches to controls and report their states.
 */
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {

struct ButtonTest : UiTest {
    // Spans x 100 to 200 and y 100 to 140 in the window.
    std::shared_ptr<Button> button = Button::create(ButtonType::Custom, {100, 100, 100, 40});
    // The actions run only while this target is alive; resetting it silences them.
    std::shared_ptr<int> target = std::make_shared<int>(0);
    std::vector<std::string> events;

    ButtonTest() {
        window->addSubview(button);
        const std::pair<unsigned, const char*> kinds[] = {{ControlEvent::TouchDown, "down"},
                                                          {ControlEvent::TouchUpInside, "up inside"},
                                                          {ControlEvent::TouchUpOutside, "up outside"},
                                                          {ControlEvent::TouchCancel, "cancel"}};
        // Each event gets its own action, which logs that event's name.
        for (auto [event, name] : kinds)
            button->addTarget(target, event, [this, name = std::string(name)] { events.push_back(name); });
    }
};

// The button as a row of a long list, below a plain row and a text with tap and long-press
// recognisers (as a post's name lies below its text in the circle feed).
struct ButtonInListTest : ButtonTest {
    // Content 3000 high in a view 320 wide: the list can scroll only vertically.
    std::shared_ptr<ScrollView> list = std::make_shared<ScrollView>(Rect(0, 0, 320, 568));

    ButtonInListTest() {
        list->setContentSize({320, 3000});
        window->addSubview(list);
        // Rows from the top: a plain view at y 0 to 100, the text with recognizers at 100 to 200,
        // and the button at 200 to 300 between x 100 and 220.
        list->addSubview(View::create({0, 0, 320, 100}));
        auto text = View::create({0, 100, 320, 100});
        text->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
        text->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>());
        list->addSubview(text);
        // Placed in list coordinates, which match the window's while the offset is 0.
        button->setFrame({100, 200, 120, 100});
        list->addSubview(button);
    }

    // A finger from `from` by `by`, in five moves, as the driver and the window drag.
    void drag(Point from, Point by) {
        window->touchDown(from);
        // Each move goes one fifth of the way, so the last move lands on the release point.
        for (int i = 1; i <= 5; ++i)
            window->touchMove({from.x + by.x * i / 5, from.y + by.y * i / 5});
        window->touchUp({from.x + by.x, from.y + by.y});
        // Runs pending loop work before the checks.
        loop.runUntilIdle();
    }
};

} // namespace

TEST_F(ButtonInListTest, AFingerScrollsTheListWhateverRowItWentDownOn) {
    const struct {
        const char* on;
        double y;
    } cases[] = {
        {"a plain view", 50}, {"a text with tap and long-press recognisers", 150}, {"a button", 250}};
    for (const auto& c : cases) {
        // Each drag starts from the top of the list.
        list->setContentOffset({0, 0});
        // Moving the finger 100 up moves the offset from 0 to 100, whichever row took the touch.
        drag({160, c.y}, {0, -100});
        EXPECT_EQ(list->contentOffset().y, 100) << c.on;
        // By the release, the scroll has stopped being a drag, for every row.
        EXPECT_FALSE(list->isDragging()) << c.on;
    }
    // The button let the touch go: no action of a tap or a release fired.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonInListTest, TheButtonKeepsATapAndADragAcrossAListThatOnlyScrollsDown) {
    // A tap inside the button.
    window->touchDown({160, 250});
    window->touchUp({160, 250});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));

    events.clear();
    // Going 150 sideways from x 160 ends at x 10, left of the button; the list cannot scroll
    // sideways, so the button keeps the touch.
    drag({160, 250}, {-150, 0});
    EXPECT_EQ(list->contentOffset(), (Point{0, 0}));
    // The release lies outside the button and beyond its slop, so it is up outside.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up outside"}));
}

TEST_F(ButtonTest, TouchesBecomeTargetActions) {
    // Releases at y 120, inside the button; at 200, which is 60 below its bottom edge at 140; and
    // at 300, which is 160 below. The slop reaches past 60 but not as far as 160.
    struct Case {
        const char* name;
        Point upAt;
        std::vector<std::string> expected;
    } cases[] = {
        {"up where it went down", {150, 120}, {"down", "up inside"}},
        {"up just outside, within the slop", {150, 200}, {"down", "up inside"}},
        {"up far away", {150, 300}, {"down", "up outside"}},
    };
    for (auto& c : cases) {
        events.clear();
        window->touchDown({150, 120});
        EXPECT_TRUE(button->isHighlighted()) << c.name;
        // The move lets the button track the finger before the release.
        window->touchMove(c.upAt);
        window->touchUp(c.upAt);
        EXPECT_EQ(events, c.expected) << c.name;
        // Either way, the release removes the highlight.
        EXPECT_FALSE(button->isHighlighted()) << c.name;
    }
}

TEST_F(ButtonTest, DisabledButtonAndGoneTargetGetNothing) {
    // A disabled button sends no event, not even touch down.
    button->setEnabled(false);
    window->touchDown({150, 120});
    window->touchUp({150, 120});
    EXPECT_TRUE(events.empty());

    button->setEnabled(true);
    // Dropping the last owner of the target stops its actions.
    target.reset();
    window->touchDown({150, 120});
    window->touchUp({150, 120});
    EXPECT_TRUE(events.empty()) << "the target is held weakly";
}

TEST_F(ButtonTest, RemovedTargetAndSenderArgument) {
    // Removes only the touch-down action; the other three stay.
    button->removeTarget(target.get(), ControlEvent::TouchDown);
    Control* sender = nullptr;
    // A second up-inside action for the same target, which takes the sender and logs nothing.
    button->addTarget(target, ControlEvent::TouchUpInside, [&](Control& c) { sender = &c; });
    window->touchDown({150, 120});
    window->touchUp({150, 120});
    // Touch down no longer logs, and the new action only recorded its sender.
    EXPECT_EQ(events, (std::vector<std::string>{"up inside"}));
    EXPECT_EQ(sender, button.get());
}

TEST_F(ButtonTest, PerStateTitlesFallBackToNormal) {
    button->setTitle("登录");
    button->setTitleColor(Color::rgb(3, 169, 244));
    // Disabled gets its own colour but no title.
    button->setTitleColor(Color::gray(), ControlState::Disabled);
    button->setTitle("选中", ControlState::Selected);
    EXPECT_EQ(button->titleLabel()->text(), "登录");
    button->setEnabled(false);
    EXPECT_EQ(button->titleLabel()->textColor(), Color::gray());
    // In the disabled state the title falls back to the normal one.
    EXPECT_EQ(button->titleLabel()->text(), "登录");
    button->setEnabled(true);
    // Enabled again, the button shows the normal colour.
    EXPECT_EQ(button->titleLabel()->textColor(), Color::rgb(3, 169, 244));
    button->setSelected(true);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "选中") << "selected and highlighted tries selected first";
    // texts() holds only the title shown.
    EXPECT_EQ(button->texts(), (std::vector<std::string>{"选中"}));
}

TEST_F(ButtonTest, ImageStandsLeftOfTitleCentredAndMovedByInsets) {
    button->setTitle("ab"); // 2 x 0.5em of 15 pt = 15 wide, 15 high
    button->setImage(Image::create(20, 20));
    // The content is 20 + 15 = 35 wide in 100, so it starts at (100 - 35) / 2 = 32.5, with the
    // image first and the title at 52.5; in the height of 40 the image sits at (40 - 20) / 2 = 10
    // and the title at (40 - 15) / 2 = 12.5.
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect(32.5, 10, 20, 20));
    EXPECT_EQ(button->titleLabel()->frame(), Rect(52.5, 12.5, 15, 15));

    // A left inset of -20 with a right inset of 20 moves the title 20 to the left: 52.5 - 20 =
    // 32.5.
    button->setTitleEdgeInsets({0, -20, 0, 20});
    // A left inset of 15 with a right inset of -15 moves the image 15 to the right: 32.5 + 15 =
    // 47.5.
    button->setImageEdgeInsets({0, 15, 0, -15});
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Center);
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame().x(), 47.5);
    EXPECT_EQ(button->titleLabel()->frame().x(), 32.5);
}

TEST_F(UiTest, SwitchFlipsOnTapAndSendsValueChanged) {
    auto sw = Switch::create({10, 10, 0, 0});
    window->addSubview(sw);
    // The zero size it was given becomes 51 by 31.
    EXPECT_EQ(sw->frame(), Rect(10, 10, 51, 31));
    int changes = 0;
    sw->addAction(ControlEvent::ValueChanged, [&](Control&) { ++changes; });
    // The point lies inside the switch, which spans x 10 to 61 and y 10 to 41.
    window->touchDown({30, 20});
    window->touchUp({30, 20});
    EXPECT_TRUE(sw->isOn());
    sw->setOn(false);
    EXPECT_EQ(changes, 1) << "setting in code sends nothing";
}

TEST_F(UiTest, AnOffSwitchShowsOnAWhiteRow) {
    auto sw = Switch::create({0, 0, 0, 0});
    for (const bool on : {false, true}) {
        sw->setOn(on);
        // A fresh painter for each state, filled white like a row.
        graphics::Painter painter({51, 31});
        painter.fillRect({0, 0, 51, 31}, Color::white());
        sw->draw(painter);
        // Across the middle, from the left edge into the thumb and out to the right edge.
        int drawn = 0;
        // Samples each pixel centre along y 15.5, the middle of the height of 31.
        for (double x = 0.5; x < 51; x += 1)
            if (painter.pixelAt({x, 15.5}) != Color::white()) ++drawn;
        EXPECT_GT(drawn, 4) << (on ? "on" : "off");
        // The thumb's edge stands out from the row on the off side.
        if (!on) {
            // x 1.5 is the second column from the left edge.
            EXPECT_NE(painter.pixelAt({1.5, 15.5}), Color::white());
        }
    }
}

TEST_F(UiTest, ASegmentedControlWithPicturesDrawsThemAndColoursItsTitlesByState) {
    const Color blue = Color::rgb(0, 167, 241), grey = Color::rgb(200, 200, 200);
    auto seg = SegmentedControl::create({"会话", "通讯录"});
    // Two segments, each 50 wide across the 100.
    seg->setFrame({0, 0, 100, 40});
    seg->setBackgroundImage(graphics::Image::create(4, 4, 1.0, blue), ControlState::Selected);
    seg->setBackgroundImage(graphics::Image::create(4, 4, 1.0, Color::white()), ControlState::Normal);
    seg->setDividerImage(graphics::Image::create(2, 4, 1.0, grey));
    seg->setTitleColor(blue, ControlState::Selected);
    seg->setTitleColor(Color::black(), ControlState::Normal);
    // Segment 0 is selected, so it takes the selected title colour and background picture.
    seg->setSelectedSegmentIndex(0);
    window->addSubview(seg);
    seg->layoutIfNeeded();
    const auto titleColours = [&] {
        std::vector<Color> out;
        for (const auto& sub : seg->subviews())
            out.push_back(std::static_pointer_cast<Label>(sub)->textColor());
        return out;
    };
    EXPECT_EQ(titleColours(), (std::vector<Color>{blue, Color::black()}));

    graphics::Painter painter({100, 40});
    seg->draw(painter);
    // x 10.5 lies in segment 0, x 90.5 in segment 1, and x 50.5 on their boundary, where the
    // divider is drawn.
    EXPECT_EQ(painter.pixelAt({10.5, 5.5}), blue) << "the selected segment's picture";
    EXPECT_EQ(painter.pixelAt({90.5, 5.5}), Color::white()) << "the other segment's picture";
    EXPECT_EQ(painter.pixelAt({50.5, 20.5}), grey) << "the divider between them";

    // A tap moves the selection and the colours with it.
    window->touchDown({75, 20});
    window->touchUp({75, 20});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(titleColours(), (std::vector<Color>{Color::black(), blue}));
}

// --- Gesture recognizers

namespace {

// Logs the raw touch calls its view receives, so tests see whether a recognizer cancelled them.
struct TouchLog : View {
    std::vector<std::string> log;
    void touchesBegan(const Touches&) override { log.push_back("began"); }
    void touchesMoved(const Touches&) override { log.push_back("moved"); }
    void touchesEnded(const Touches&) override { log.push_back("ended"); }
    void touchesCancelled(const Touches&) override { log.push_back("cancelled"); }
};

// Makes a recognizer of type R, logs its state at each action and attaches it to the view; states
// is captured by reference, so it must outlive every touch sent.
template <class R> std::shared_ptr<R> attach(View& view, std::vector<GestureState>& states) {
    auto r = std::make_shared<R>();
    r->addAction([&states](GestureRecognizer& g) { states.push_back(g.state()); });
    view.addGestureRecognizer(r);
    return r;
}

} // namespace

TEST_F(UiTest, TapRecognizerTakesTheTouchFromItsView) {
    auto view = std::make_shared<TouchLog>();
    view->setFrame({0, 0, 200, 200});
    window->addSubview(view);
    std::vector<GestureState> states;
    auto tap = attach<TapGestureRecognizer>(*view, states);

    window->touchDown({50, 50});
    window->touchUp({50, 50});
    // One tap ends the recognizer once.
    EXPECT_EQ(states, std::vector<GestureState>{GestureState::Ended});
    // By default, the recognizer cancels the touch in its view once it recognizes the tap.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));

    tap->setCancelsTouchesInView(false);
    view->log.clear();
    window->touchDown({50, 50});
    window->touchUp({50, 50});
    EXPECT_EQ(states.size(), 2u) << "the recognizer is ready again after a gesture";
    // Without cancelling, the view sees its touch end normally.
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "ended"}));

    // A drag is no tap.
    window->touchDown({50, 50});
    window->touchMove({90, 50});
    window->touchUp({90, 50});
    // Still two: the failed tap sends no action.
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(UiTest, DoubleTapNeedsTwoTapsInTime) {
    auto view = View::create({0, 0, 200, 200});
    window->addSubview(view);
    std::vector<GestureState> states;
    auto tap = attach<TapGestureRecognizer>(*view, states);
    tap->setNumberOfTapsRequired(2);

    auto tapOnce = [&] {
        window->touchDown({50, 50});
        window->touchUp({50, 50});
    };
    tapOnce();
    // Half a second between taps is too long, so the second tap starts a new count.
    loop.advance(core::seconds(0.5));
    tapOnce();
    EXPECT_TRUE(states.empty()) << "too slow";
    // Only 0.1 s after the second tap, the third completes the pair.
    loop.advance(core::seconds(0.1));
    tapOnce();
    EXPECT_EQ(states, std::vector<GestureState>{GestureState::Ended});
}

TEST_F(UiTest, ControlKeepsItsTapUnderAnAncestorsTapRecognizer) {
    auto back = View::create({0, 0, 320, 568});
    window->addSubview(back);
    auto button = Button::create(ButtonType::Custom, {10, 10, 100, 40});
    back->addSubview(button);
    std::vector<GestureState> states;
    attach<TapGestureRecognizer>(*back, states);
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });

    // The touch lands on the button: the control acts and the ancestor's recognizer does not fire.
    window->touchDown({20, 20});
    window->touchUp({20, 20});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(states.empty());
    // Away from the button, the background's recognizer takes the tap.
    window->touchDown({200, 300});
    window->touchUp({200, 300});
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(UiTest, ARecognizerTakesOnlyTheTouchesItsDelegateLetsItHave) {
    auto back = View::create({0, 0, 320, 568});
    window->addSubview(back);
    auto inner = std::make_shared<TouchLog>();
    inner->setFrame({10, 10, 100, 100});
    back->addSubview(inner);
    std::vector<GestureState> states;
    auto tap = attach<TapGestureRecognizer>(*back, states);
    // Refuses any touch whose hit view is inner.
    tap->setShouldReceiveTouch([&](const Touch& t) { return t.view.lock() != inner; });

    // The touch lands in inner, so the recognizer never sees it.
    window->touchDown({20, 20});
    window->touchUp({20, 20});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(inner->log, (std::vector<std::string>{"began", "ended"})) << "the touch stays the view's";
    window->touchDown({200, 300});
    window->touchUp({200, 300});
    EXPECT_EQ(states, std::vector<GestureState>{GestureState::Ended});
}

TEST_F(UiTest, LongPressBeginsWhenItsTimeHasPassed) {
    auto view = std::make_shared<TouchLog>();
    view->setFrame({0, 0, 200, 200});
    window->addSubview(view);
    std::vector<GestureState> states;
    attach<LongPressGestureRecognizer>(*view, states);

    window->touchDown({50, 50});
    // 0.4 s is still short of the press time.
    loop.advance(core::seconds(0.4));
    EXPECT_TRUE(states.empty());
    // By 0.5 s the press has begun; Began fires while the finger is still down.
    loop.advance(core::seconds(0.1));
    EXPECT_EQ(states, std::vector<GestureState>{GestureState::Began});
    // After Began, each move reports Changed, and the lift reports Ended.
    window->touchMove({55, 50});
    window->touchUp({55, 50});
    EXPECT_EQ(states,
              (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "cancelled"}));

    // Lifted early: nothing.
    states.clear();
    window->touchDown({50, 50});
    loop.advance(core::seconds(0.2));
    // Lifted after 0.2 s, before the press time, so nothing begins.
    window->touchUp({50, 50});
    loop.advance(core::seconds(1));
    EXPECT_TRUE(states.empty());
}

TEST_F(UiTest, PanReportsTranslationInTheViewsCoordinates) {
    auto view = View::create({0, 0, 200, 200});
    // Scaled by 2, so a distance in the window is half as long in the view.
    view->setTransform(Transform::scale(2, 2));
    window->addSubview(view);
    std::vector<GestureState> states;
    auto pan = attach<PanGestureRecognizer>(*view, states);
    std::vector<Point> translations;
    pan->addAction([&](GestureRecognizer&) { translations.push_back(pan->translationInView(nullptr)); });

    window->touchDown({100, 100});
    window->touchMove({105, 100}); // within the threshold
    // This move passes the threshold and the pan begins; its translation is measured from the
    // touch-down point, giving (20, 40) in window terms.
    window->touchMove({120, 140});
    window->touchMove({130, 160});
    // The window translation of (30, 60), halved by the view's scale.
    EXPECT_EQ(pan->translationInView(view.get()), (Point{15, 30}));
    window->touchUp({130, 160});
    EXPECT_EQ(states,
              (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    // With nullptr the translation is given in window coordinates.
    EXPECT_EQ(translations.front(), (Point{20, 40}));
    EXPECT_EQ(translations.back(), (Point{30, 60}));
}
