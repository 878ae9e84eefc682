/*
 * Shows the student that a scanned activation code stands for, and binds that student to the
 * signed-in parent under a relation the parent picks or types. setMsgDict must run before the view
 * loads, because viewDidLoad fills the labels from the record it stored. viewDidLoad builds the
 * bar button, the six detail rows and the relation picker, then subscribes to the keyboard
 * notifications. Opening the picker, and showing the keyboard, lift the views by shiftHeight;
 * hiding either puts them back. nextPage checks the relation and the session, sends the bind
 * request with the code captured in setMsgDict, and on success posts the reload notifications and
 * pops back.
 */
#include "contacts/BingNewStuViewController.h"

#include "common/requests/AddbindRequest.h"
#include "common/session/Notifications.h"
#include "common/session/Observe.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/RelationPicker.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Grey used for the six row captions on the left.
const ui::Color kCaptionColor = ui::Color::rgb(156, 156, 156);

// One-button alert with no delegate; every check and server refusal in nextPage reports through
// it.
void alert(std::string title, std::string message, std::string button) {
    std::make_shared<ui::AlertView>(std::move(title), std::move(message), nullptr, std::move(button))->show();
}

} // namespace

BingNewStuViewController::~BingNewStuViewController() = default;

void BingNewStuViewController::setMsgDict(Value msgDict) {
    // showInfo reads this record when the view loads, so a later call does not change the labels
    // already shown.
    m_msgDict = std::move(msgDict);
    // The scan screen has just stored the code of this student; the pad is shared with other
    // roads, so it is read now and not when "绑定" is tapped.
    m_qcode = Util::getRegData()->regInfo["qcode"].stringValue();
}

double BingNewStuViewController::shiftHeight() {
    // Shared by the keyboard and picker animations, for example a 568-point-tall screen gives -100
    // and a 667-point one gives 0.
    return ui::Screen::main().size().height < 600 ? -100 : 0;
}

void BingNewStuViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("学生信息");
    view()->setBackgroundColor(ui::Color::rgb(239, 239, 244));
    // initDetailViews has to run before showInfo, because it creates the five labels that showInfo
    // writes.
    initRightBtn();
    initDetailViews();
    initPickerView();
    // The subscriptions are kept in members, so they stay for the controller's life.
    const auto self = sharedAs<BingNewStuViewController>();
    m_keyboardShown =
        observe(self, ui::kKeyboardWillShowNotification, &BingNewStuViewController::keyboardShow);
    m_keyboardHidden =
        observe(self, ui::kKeyboardWillHideNotification, &BingNewStuViewController::keyboardHide);
    showInfo(m_msgDict);
}

void BingNewStuViewController::initRightBtn() {
    // The closure holds only a weak pointer, so the button does not keep the controller alive, and
    // a tap after the controller is gone does nothing.
    bindButton = ui::Button::create(ui::ButtonType::Custom, {235, 13, 60, 20});
    bindButton->setTitle("绑定");
    bindButton->titleLabel()->setFont(ui::Font::systemFont(18));
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    bindButton->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->nextPage();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(bindButton));
}

void BingNewStuViewController::initDetailViews() {
    // Six rows under the bar: the student's five details and the relation.
    const double width = ui::Screen::main().size().width;
    // The block starts 15 points below the 64-point top bar. Six rows of 44 points give it 264
    // points of height.
    backgroundView = ui::View::create({0, 64 + 15, width, 6 * kRowHeight});
    backgroundView->setBackgroundColor(ui::Color::white());
    view()->addSubview(backgroundView);
    // There are six captions but only five value labels, because the relation row gets a text
    // field instead; that is why both `i < 5` checks exist.
    const char* captions[] = {"姓名", "性别", "学校", "班级", "学号", "关系"};
    std::shared_ptr<ui::Label>* values[] = {&nameLab, &sexLab, &schoolLab, &classLab, &stuNumLab};
    for (int i = 0; i < 6; ++i) {
        const double y = i * kRowHeight;
        auto caption = ui::Label::create({15, y, 70, kRowHeight});
        caption->setFont(ui::Font::systemFont(15));
        caption->setTextColor(kCaptionColor);
        caption->setText(captions[i]);
        backgroundView->addSubview(caption);
        if (i < 5) {
            auto value = ui::Label::create({90, y, width - 105, kRowHeight});
            value->setFont(ui::Font::systemFont(15));
            backgroundView->addSubview(value);
            *values[i] = value;
        }
        // Divider at the bottom of each row. It is added only for the first five, so the relation
        // row has none.
        auto line = ui::View::create({15, y + kRowHeight - 0.5, width - 15, 0.5});
        line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
        if (i < 5) backgroundView->addSubview(line);
    }
    // The relation row sits at y = 5 × 44 = 220. The field runs from x 90 to width - 50, which
    // leaves the last 50 points for relationBtn.
    const double y = 5 * kRowHeight;
    relationTF = std::make_shared<ui::TextField>(ui::Rect{90, y, width - 140, kRowHeight});
    relationTF->setFont(ui::Font::systemFont(15));
    relationTF->setPlaceholder("请选择或输入关系");
    backgroundView->addSubview(relationTF);
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    // Until the picker has been open once, a touch on the field opens it.
    firstRelationBtn = ui::Button::create(ui::ButtonType::Custom, relationTF->frame());
    firstRelationBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->selectRelationBtnPressed();
    });
    backgroundView->addSubview(firstRelationBtn);
    // The "选择" button at the right end reopens the picker at any time, even after the overlay
    // button is gone.
    relationBtn = ui::Button::create(ui::ButtonType::Custom, {width - 50, y, 50, kRowHeight});
    relationBtn->setTitle("选择");
    relationBtn->setTitleColor(ui::Color::rgb(20, 150, 241));
    relationBtn->titleLabel()->setFont(ui::Font::systemFont(15));
    relationBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->relationBtnPressed();
    });
    backgroundView->addSubview(relationBtn);
}

void BingNewStuViewController::initPickerView() {
    // The picker's views are stored in the public members so other code can reach them. The picker
    // still drives them.
    m_picker = RelationPicker::create(200);
    maskView = m_picker->maskView();
    supPickerView = m_picker->supPickerView();
    smallView = m_picker->smallView();
    myPickerView = m_picker->myPickerView();
    // The details move with the panel, also when a tap on the mask closes it.
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    m_picker->setHideAlongside([weak] {
        if (auto self = weak.lock()) self->backgroundView->setTransform(ui::Transform::identity());
    });
}

void BingNewStuViewController::showInfo(const Value& info) {
    // Sex is turned into text by Util::xbmText; the other four fields are shown as stored.
    nameLab->setText(info["xm"].stringValue());
    sexLab->setText(Util::xbmText(info["xbm"]));
    schoolLab->setText(info["xxmc"].stringValue());
    classLab->setText(info["bjmc"].stringValue());
    stuNumLab->setText(info["ryh"].stringValue());
    core::Log::line(format("DDDD: %@", info));
}

// First tap on the relation field: hides the overlay button for the rest of this screen, then
// opens the picker.
void BingNewStuViewController::selectRelationBtnPressed() {
    firstRelationBtn->setHidden(true);
    openPicker();
}

void BingNewStuViewController::relationBtnPressed() {
    openPicker();
}

void BingNewStuViewController::openPicker() {
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    // The picker covers the whole view and writes into relationTF. The closure lifts only the
    // detail block, by shiftHeight.
    m_picker->open(*view(), relationTF, [weak] {
        if (auto self = weak.lock())
            self->backgroundView->setTransform(ui::Transform::translation(0, shiftHeight()));
    });
}

void BingNewStuViewController::makeSure() {
    // Confirming is left entirely to the picker.
    m_picker->makeSure();
}

void BingNewStuViewController::hideMyPicker() {
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    // Resets the detail block the same way as the mask-tap path set in initPickerView.
    m_picker->hide([weak] {
        if (auto self = weak.lock()) self->backgroundView->setTransform(ui::Transform::identity());
    });
}

const std::vector<std::string>& BingNewStuViewController::relationArr() const {
    return RelationPicker::relations();
}

const std::optional<std::string>& BingNewStuViewController::selectedRelation() const {
    return m_picker->selectedRelation();
}

void BingNewStuViewController::keyboardShow(const foundation::Notification& notification) {
    // The lift uses the keyboard's own animation duration. It moves the whole view, while the
    // picker moves only backgroundView.
    const double duration = notification.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    ui::View::animate(duration, [weak] {
        if (auto self = weak.lock()) self->view()->setTransform(ui::Transform::translation(0, shiftHeight()));
    });
}

void BingNewStuViewController::keyboardHide(const foundation::Notification& notification) {
    // keyboardShow and keyboardHide are a pair: this one undoes keyboardShow's lift with the same
    // duration.
    const double duration = notification.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    ui::View::animate(duration, [weak] {
        if (auto self = weak.lock()) self->view()->setTransform(ui::Transform::identity());
    });
}

void BingNewStuViewController::touchesBegan(const ui::Touches&) {
    // A touch outside the field ends editing, which in turn triggers keyboardHide.
    relationTF->resignFirstResponder();
}

void BingNewStuViewController::nextPage() {
    // Reads the field, so a picked word and a typed one are treated alike. The checks run in
    // order: not empty, Chinese only, then network and session. Each failure shows an alert and
    // sends nothing.
    const std::string relation = relationTF->text();
    if (relation.empty()) {
        alert("", "请选择关系", "我知道了");
        return;
    }
    if (!Util::isChinese(relation)) {
        alert("", "\"关系\"存在非法字符，请重新输入", "我知道了");
        return;
    }
    const auto user = Util::getCurrentUserInfo();
    // A network status of 0 counts as offline, and an empty session id also stops the request.
    if (user->connection().networkStatus == 0 || user->ssid().empty()) {
        alert("无法连接到服务器，请稍后再试", "", "确定");
        return;
    }
    AddbindRequest request;
    request.ssid = user->ssid();
    // This is the code captured when the student was handed over, not the pad's current value.
    request.qcode = m_qcode;
    request.relation = relation;
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<AddbindRequest>(), request.body()));
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    send(request, [weak](const net::HttpResponse& response) {
        // A transport failure is only logged; the parent sees no message.
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            return;
        }
        core::Log::line(format("绑定 -- HTTPS Response: %@", response.json));
        const auto answer = AddbindRequest::read(response.json);
        // The controller is locked only after parsing. If it is gone, the code does not show the
        // exists alert or post anything.
        auto self = weak.lock();
        if (!answer || !self) return;
        if (answer->state == 34) {
            alert("", "绑定关系已存在", "我知道了");
            return;
        }
        // State 34 is the only refusal that gets an alert; any other non-zero state ends silently.
        if (answer->state != 0) return;
        Toast::makeToastOnKeyWindow("绑定成功");
        auto& center = foundation::NotificationCenter::defaultCenter();
        // The bound students ask for the new list before they show again.
        center.post(Notifications::kReloadBindData);
        // Pops to the second controller of the stack, skipping the scan screen and this one. With
        // fewer than two controllers nothing pops, but the notifications below are still posted.
        if (auto nav = self->navigationController(); nav && nav->viewControllers().size() > 1)
            nav->popToViewController(nav->viewControllers()[1], true);
        // These two are posted after the pop has been started.
        center.post(Notifications::kRemoveOriginControls);
        center.post(Notifications::kNeedRefreshGroupList);
    });
}

} // namespace school
