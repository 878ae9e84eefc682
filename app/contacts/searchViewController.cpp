/*
 * Shows the account entry screen: a text field with a cancel button, and a white row that appears
 * on the first change and then repeats the typed text. The return key calls done, which drops the
 * keyboard and, 500 ms later, normalises the text, dismisses the screen and, only once dismissal
 * completes, posts kLoadResult with {"num": account}. Every control handler and the delayed step
 * hold the screen weakly, so a screen already released does nothing.
 */
#include "contacts/searchViewController.h"

#include "common/session/Notifications.h"
#include "platform/core/Timer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <chrono>
#include <sstream>

namespace school {

// Splits on white space with stream extraction and joins the words with single spaces. Example: "
// ab \t cd  " gives "ab cd"; text of only spaces gives "".
std::string searchViewController::normalisedAccount(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    std::string out;
    while (words >> word) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// A shared pointer to this screen, needed for the delegate and for the weak captures below.
std::shared_ptr<searchViewController> searchViewController::self() {
    return sharedAs<searchViewController>();
}

void searchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const double width = ui::Screen::main().size().width;
    view()->setBackgroundColor(ui::Color::rgb(239, 239, 244));

    numTextField = std::make_shared<ui::TextField>(ui::Rect{8, 24, width - 76, 32});
    numTextField->setBackgroundColor(ui::Color::white());
    numTextField->setCornerRadius(5);
    numTextField->setPlaceholder("帐号");
    // The text starts 30 points in, where the platform's field leaves room for its glass.
    numTextField->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 30, 32}));
    numTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    numTextField->setDelegate(self());
    // Handlers hold the screen weakly so the controls they belong to do not keep it alive.
    std::weak_ptr<searchViewController> weak = self();
    numTextField->addTarget(weak, ui::ControlEvent::EditingChanged, [weak] {
        if (auto s = weak.lock()) s->textChanged();
    });
    view()->addSubview(numTextField);

    cancelButton = ui::Button::create(ui::ButtonType::Custom, {width - 64, 24, 56, 32});
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(ui::Color::rgb(30, 170, 241));
    cancelButton->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto s = weak.lock()) s->cancel();
    });
    view()->addSubview(cancelButton);

    // Built here but not yet shown; textChanged gives it a frame and adds it on the first edit.
    searchView = std::make_shared<ui::View>();
    searchView->setBackgroundColor(ui::Color::white());
    numLabel = std::make_shared<ui::Label>(ui::Rect{15, 0, width - 30, 44});
    numLabel->setFont(graphics::Font::systemFont(15));
    searchView->addSubview(numLabel);
}

void searchViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    numTextField->becomeFirstResponder();
}

void searchViewController::touchesBegan(const ui::Touches&) {
    numTextField->resignFirstResponder();
}

void searchViewController::textChanged() {
    // The counter rises on every change, but only the first (when it was 0) places the row below
    // the top bar; later changes only update the label.
    if (m_changes++ == 0) {
        searchView->setFrame({0, 64, ui::Screen::main().size().width, 44});
        view()->addSubview(searchView);
    }
    numLabel->setText(numTextField->text());
}

void searchViewController::cancel() {
    numTextField->resignFirstResponder();
    dismissViewController(false);
}

// done already schedules the whole finish; true lets the field handle the return as usual.
bool searchViewController::textFieldShouldReturn(ui::TextField&) {
    done();
    return true;
}

void searchViewController::done() {
    numTextField->resignFirstResponder();
    std::weak_ptr<searchViewController> weak = self();
    // 500 ms, the same delay as kDoneDelay. The weak lock makes the step a no-op if the screen is
    // gone by then.
    core::performAfter(self(), std::chrono::milliseconds(500), [weak] {
        auto s = weak.lock();
        if (!s) return;
        const std::string num = normalisedAccount(s->numTextField->text());
        s->numTextField->setText(num);
        // The notification is posted in the completion, after the screen has left; num is captured
        // by value, so the screen need not outlive it.
        s->dismissViewController(false, [num] {
            foundation::NotificationCenter::defaultCenter().post(Notifications::kLoadResult, {},
                                                                 foundation::Value::object({{"num", num}}));
        });
    });
}

} // namespace school
