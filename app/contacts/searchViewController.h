#pragma once

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
} // namespace ui

namespace school {

// The account entry screen, presented over the add-friend screen: the field takes the
// keyboard at once, a row repeats what is typed, cancel leaves, and done (the return key)
// tells the add-friend screen the account through "loadResult" {"num"} 0.5 s later, once it
// has gone away.
class searchViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static constexpr double kDoneDelay = 0.5;

    // Outer white space removed, inner runs of it made one space.
    static std::string normalisedAccount(const std::string& text);

    std::shared_ptr<ui::TextField> numTextField;
    std::shared_ptr<ui::Label> numLabel;
    std::shared_ptr<ui::View> searchView;
    std::shared_ptr<ui::Button> cancelButton;
    int changeCount() const { return m_changes; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void touchesBegan(const ui::Touches& touches) override;

    void cancel();
    void done();
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    std::shared_ptr<searchViewController> self();
    void textChanged();

    int m_changes = 0;
};

} // namespace school
