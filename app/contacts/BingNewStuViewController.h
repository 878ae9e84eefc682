#pragma once

#include "common/session/Observe.h"
#include "platform/foundation/Value.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {
struct Notification;
}
namespace ui {
class Button;
class Label;
class TextField;
} // namespace ui

namespace school {

// "学生信息": the last step of binding a student to the signed-in parent. Opened by the scan
// screen with the student its activation code stands for (`setMsgDict`); the parent states the
// relation (a word from the picker, or typed) and "绑定" sends "/addbind". Success reloads the
// bound students, returns to them (index 1 of the stack, past the scan screen) and has the tab
// bar and the chat tab's groups refreshed.
//
// The code sent is the one that led to this student: the sign-up pad's "qcode" as it stands
// when the student is handed over, since other roads write the same pad.
class BingNewStuViewController : public ui::ViewController,
                                 public ui::PickerViewDataSource,
                                 public ui::PickerViewDelegate {
public:
    static constexpr double kPickerRowHeight = 35;
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kRowHeight = 44;

    ~BingNewStuViewController() override;

    // The student of the code ("xm", "xbm", "xxmc", "bjmc", "ryh").
    void setMsgDict(foundation::Value msgDict);
    const foundation::Value& msgDict() const { return m_msgDict; }
    // The activation code "绑定" sends.
    const std::string& qcode() const { return m_qcode; }

    void viewDidLoad() override;
    void touchesBegan(const ui::Touches& touches) override;

    // -100 below 600 points of screen height, else 0.
    static double shiftHeight();

    // --- Actions
    void selectRelationBtnPressed();
    void relationBtnPressed();
    void makeSure();
    void hideMyPicker();
    void nextPage();

    // --- State
    const std::vector<std::string>& relationArr() const { return m_relationArr; }
    const std::optional<std::string>& selectedRelation() const { return m_selectedRelation; }

    // --- Views
    std::shared_ptr<ui::View> backgroundView;
    std::shared_ptr<ui::Label> nameLab;
    std::shared_ptr<ui::Label> sexLab;
    std::shared_ptr<ui::Label> schoolLab;
    std::shared_ptr<ui::Label> classLab;
    std::shared_ptr<ui::Label> stuNumLab;
    std::shared_ptr<ui::TextField> relationTF;
    std::shared_ptr<ui::Button> firstRelationBtn;
    std::shared_ptr<ui::Button> relationBtn;
    std::shared_ptr<ui::View> maskView;
    std::shared_ptr<ui::View> supPickerView;
    std::shared_ptr<ui::PickerView> myPickerView;
    std::shared_ptr<ui::View> smallView;
    std::shared_ptr<ui::Button> bindButton;

    // --- Picker
    int numberOfRowsInComponent(ui::PickerView& pickerView, int component) override;
    std::optional<double> rowHeightForComponent(ui::PickerView& pickerView, int component) override;
    std::shared_ptr<ui::View> viewForRow(ui::PickerView& pickerView, int row, int component,
                                         std::shared_ptr<ui::View> reusingView) override;
    void didSelectRow(ui::PickerView& pickerView, int row, int component) override;

private:
    void initRightBtn();
    void initPickerView();
    void initDetailViews();
    void showInfo(const foundation::Value& info);
    void openPicker();
    void keyboardShow(const foundation::Notification& notification);
    void keyboardHide(const foundation::Notification& notification);

    foundation::Value m_msgDict;
    std::string m_qcode;
    std::vector<std::string> m_relationArr;
    std::optional<std::string> m_selectedRelation;
    Subscription m_keyboardShown;
    Subscription m_keyboardHidden;
};

} // namespace school
