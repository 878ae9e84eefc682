/*
 * Builds and runs the parent's name-and-relation step: two captioned rows in a white panel, a send
 * button under them and a relation picker that works on the relation field. A transparent button
 * lies over the relation field and opens the picker on the first touch, then hides itself. After
 * that the field takes typing, and the side 选择 button still opens the picker. On send, the trimmed
 * name and the relation are checked, written to the sign-up pad, and the phone step is pushed.
 */
#include "signup/RegSetParentRelationController.h"

#include "common/session/RegData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/RelationPicker.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "signup/RegSetPhoneNumViewController.h"

namespace school {

namespace {

constexpr double kRegRelationTop = 84;
constexpr double kRegRelationRow = 50;

} // namespace

void RegSetParentRelationController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("填写信息");
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();
    // Every button handler captures this weak pointer, so no button keeps the controller alive.
    std::weak_ptr<RegSetParentRelationController> weak = sharedAs<RegSetParentRelationController>();

    // Two rows of kRegRelationRow each: at 50 points per row the panel is 100 high, starting 84
    // from the top.
    auto panel = std::make_shared<ui::View>(ui::Rect{0, kRegRelationTop, width, 2 * kRegRelationRow});
    panel->setBackgroundColor(ui::Color::white());
    view()->addSubview(panel);
    const char* captions[] = {"真实姓名", "关　　系"};
    for (int row = 0; row < 2; ++row) {
        auto caption = ui::Label::create({15, row * kRegRelationRow, 75, kRegRelationRow});
        caption->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
        caption->setText(captions[row]);
        panel->addSubview(caption);
    }
    // The fields start after the 95-point caption column. The relation field is 50 narrower than
    // the name field to leave room for the 选择 button at width − 60.
    m_trueNameTF = std::make_shared<ui::TextField>(ui::Rect{95, 0, width - 110, kRegRelationRow});
    m_trueNameTF->setPlaceholder("请输入您的真实姓名");
    m_relationTF =
        std::make_shared<ui::TextField>(ui::Rect{95, kRegRelationRow, width - 160, kRegRelationRow});
    m_relationTF->setPlaceholder("请选择或输入关系");
    for (const auto& field : {m_trueNameTF, m_relationTF}) {
        field->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
        panel->addSubview(field);
    }
    // Until the picker has been open once, a touch on the relation field opens it.
    m_selectRelationBtn = ui::Button::create(ui::ButtonType::Custom, m_relationTF->frame());
    m_selectRelationBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->selectRelationBtnPressed();
    });
    panel->addSubview(m_selectRelationBtn);
    m_ralationBtn =
        ui::Button::create(ui::ButtonType::Custom, {width - 60, kRegRelationRow, 50, kRegRelationRow});
    m_ralationBtn->setTitle("选择");
    m_ralationBtn->setTitleColor(ui::Color::rgb(20, 150, 241));
    m_ralationBtn->titleLabel()->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    m_ralationBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->relationBtnPressed();
    });
    panel->addSubview(m_ralationBtn);
    // line1Height and line2Height.
    AccountLook::addHairline(*panel, kRegRelationRow - 0.5, width, 0.5);
    AccountLook::addHairline(*panel, 2 * kRegRelationRow - 0.5, width, 0.5);

    // The send button sits 30 below the panel: 84 + 2 × 50 + 30 = 214.
    m_commitBtn = AccountLook::makeActionButton(
        {15, kRegRelationTop + 2 * kRegRelationRow + 30, width - 30, 42}, "下一步");
    m_commitBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->commitBtnPressed();
    });
    view()->addSubview(m_commitBtn);

    // The value passed to the picker comes from the screen height: on a 667-point-high screen it
    // is 667 × 0.45 − 100 ≈ 200.
    m_picker = RelationPicker::create(ui::Screen::main().size().height * 0.45 - 100);
}

// Ends editing in both fields. Called on a background touch and again before the phone step is
// pushed.
void RegSetParentRelationController::keyboardHidden() {
    m_trueNameTF->resignFirstResponder();
    m_relationTF->resignFirstResponder();
}

void RegSetParentRelationController::touchesBegan(const ui::Touches&) {
    keyboardHidden();
}

void RegSetParentRelationController::relationBtnPressed() {
    // The name field's keyboard is dismissed before the picker opens on this view, together with
    // the relation field it works on.
    m_trueNameTF->resignFirstResponder();
    m_picker->open(*view(), m_relationTF);
}

void RegSetParentRelationController::selectRelationBtnPressed() {
    m_selectRelationBtn->setHidden(true);
    relationBtnPressed();
}

void RegSetParentRelationController::makeSure() {
    m_picker->makeSure();
}

void RegSetParentRelationController::hideMyPicker() {
    m_picker->hide();
}

void RegSetParentRelationController::commitBtnPressed() {
    const auto refuse = [](const char* message) {
        std::make_shared<ui::AlertView>("", message, nullptr, "确定")->show();
    };
    // Only the name is trimmed; the relation is checked exactly as typed or picked.
    const std::string name = foundation::text::trimWhitespaceAndNewlines(m_trueNameTF->text());
    const std::string relation = m_relationTF->text();
    // The three checks run in order, and the first failure alerts and stops, so nothing reaches
    // the pad until all of them pass.
    if (!Util::isValidXm(name)) return refuse("请输入有效的真实姓名，长度为2～16个汉字或2～32个字母");
    if (!Util::isValidRelation(relation)) return refuse("请选择或输入您与该学生有效的关系");
    if (!Util::isChinese(relation)) return refuse("\"关系\"存在非法字符，请重新输入");
    // Written into the shared pad, where the request that RegRegistration later builds with
    // fromRegInfo reads them.
    foundation::Value& regInfo = Util::getRegData()->regInfo;
    regInfo.set("trueName", name);
    regInfo.set("relation", relation);
    keyboardHidden();
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<RegSetPhoneNumViewController>(), true);
}

} // namespace school
