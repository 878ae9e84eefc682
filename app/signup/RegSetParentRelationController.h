#pragma once

#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class Button;
class TextField;
} // namespace ui

namespace school {

class RelationPicker;

// "填写信息": a parent's sign-up step between the confirmation and the phone number. The
// parent's true name and the relation to the student (typed, or chosen in the sliding
// picker) are checked and kept in the sign-up pad for the registration request.
class RegSetParentRelationController : public ui::ViewController {
public:
    void viewDidLoad() override;
    void touchesBegan(const ui::Touches& touches) override;

    void relationBtnPressed();
    // The button over the empty field: opens the picker and goes away.
    void selectRelationBtnPressed();
    void makeSure();
    void hideMyPicker();
    void commitBtnPressed();

    const std::shared_ptr<ui::TextField>& trueNameTF() const { return m_trueNameTF; }
    const std::shared_ptr<ui::TextField>& relationTF() const { return m_relationTF; }
    const std::shared_ptr<ui::Button>& ralationBtn() const { return m_ralationBtn; }
    const std::shared_ptr<ui::Button>& selectRelationBtn() const { return m_selectRelationBtn; }
    const std::shared_ptr<ui::Button>& commitBtn() const { return m_commitBtn; }
    const std::shared_ptr<RelationPicker>& picker() const { return m_picker; }

private:
    void keyboardHidden();

    std::shared_ptr<ui::TextField> m_trueNameTF;
    std::shared_ptr<ui::TextField> m_relationTF;
    std::shared_ptr<ui::Button> m_ralationBtn;
    std::shared_ptr<ui::Button> m_selectRelationBtn;
    std::shared_ptr<ui::Button> m_commitBtn;
    std::shared_ptr<RelationPicker> m_picker;
};

} // namespace school
