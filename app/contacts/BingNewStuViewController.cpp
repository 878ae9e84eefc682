#include "contacts/BingNewStuViewController.h"

#include "common/requests/AddbindRequest.h"
#include "common/session/Notifications.h"
#include "common/session/Observe.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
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

const ui::Color kCaptionColor = ui::Color::rgb(156, 156, 156);

void alert(std::string title, std::string message, std::string button) {
    std::make_shared<ui::AlertView>(std::move(title), std::move(message), nullptr, std::move(button))->show();
}

} // namespace

BingNewStuViewController::~BingNewStuViewController() = default;

void BingNewStuViewController::setMsgDict(Value msgDict) {
    m_msgDict = std::move(msgDict);
    // The scan screen has just stored the code of this student; the pad is shared with other
    // roads, so it is read now and not when "绑定" is tapped.
    m_qcode = Util::getRegData()->regInfo["qcode"].stringValue();
}

double BingNewStuViewController::shiftHeight() {
    return ui::Screen::main().size().height < 600 ? -100 : 0;
}

void BingNewStuViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("学生信息");
    view()->setBackgroundColor(ui::Color::rgb(239, 239, 244));
    initRightBtn();
    initDetailViews();
    initPickerView();
    const auto self = sharedAs<BingNewStuViewController>();
    m_keyboardShown =
        observe(self, ui::kKeyboardWillShowNotification, &BingNewStuViewController::keyboardShow);
    m_keyboardHidden =
        observe(self, ui::kKeyboardWillHideNotification, &BingNewStuViewController::keyboardHide);
    m_relationArr = {"爸爸", "妈妈", "爷爷", "奶奶", "外公", "外婆", "叔叔", "阿姨", "舅舅", "舅妈"};
    myPickerView->reloadAllComponents();
    showInfo(m_msgDict);
}

void BingNewStuViewController::initRightBtn() {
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
    backgroundView = ui::View::create({0, 64 + 15, width, 6 * kRowHeight});
    backgroundView->setBackgroundColor(ui::Color::white());
    view()->addSubview(backgroundView);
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
        auto line = ui::View::create({15, y + kRowHeight - 0.5, width - 15, 0.5});
        line->setBackgroundColor(ui::Color::rgb(220, 220, 220));
        if (i < 5) backgroundView->addSubview(line);
    }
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
    const ui::Size screen = ui::Screen::main().size();
    const double width = screen.width;
    const double height = screen.height;
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();

    maskView = ui::View::create({0, 0, width, height});
    maskView->setBackgroundColor(ui::Color::clear());
    maskView->setAlpha(0);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->hideMyPicker();
    });
    maskView->addGestureRecognizer(tap);

    supPickerView = ui::View::create({0, height * 0.5, width, height * 0.45});
    supPickerView->setBackgroundColor(ui::Color::rgb(244, 244, 244));

    myPickerView = ui::PickerView::create({0, 50, width, 200});
    myPickerView->setDelegate(sharedAs<BingNewStuViewController>());
    myPickerView->setDataSource(sharedAs<BingNewStuViewController>());
    supPickerView->addSubview(myPickerView);

    smallView = ui::View::create({0, 0, width, 40});
    smallView->setBackgroundColor(ui::Color::white());
    auto done = ui::Button::create(ui::ButtonType::Custom, {width - 60, 0, 50, 40});
    done->titleLabel()->setFont(ui::Font::systemFont(18));
    done->setTitle("完成");
    done->setTitleColor(ui::Color::rgb(20, 150, 241));
    done->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->makeSure();
    });
    smallView->addSubview(done);
}

void BingNewStuViewController::showInfo(const Value& info) {
    nameLab->setText(info["xm"].stringValue());
    sexLab->setText(Util::xbmText(info["xbm"]));
    schoolLab->setText(info["xxmc"].stringValue());
    classLab->setText(info["bjmc"].stringValue());
    stuNumLab->setText(info["ryh"].stringValue());
    core::Log::line(format("DDDD: %@", info));
}

void BingNewStuViewController::selectRelationBtnPressed() {
    firstRelationBtn->setHidden(true);
    openPicker();
}

void BingNewStuViewController::relationBtnPressed() {
    openPicker();
}

void BingNewStuViewController::openPicker() {
    relationTF->resignFirstResponder();
    supPickerView->addSubview(smallView);
    view()->addSubview(maskView);
    view()->addSubview(supPickerView);
    maskView->setAlpha(0);
    const double height = view()->bounds().height();
    auto frame = supPickerView->frame();
    supPickerView->setFrame({frame.x(), height, frame.width(), frame.height()});
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    ui::View::animate(kAnimationDuration, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->maskView->setAlpha(0.3);
        self->backgroundView->setTransform(ui::Transform::translation(0, shiftHeight()));
        const double bottom = self->view()->bounds().height();
        auto panel = self->supPickerView->frame();
        self->supPickerView->setFrame({panel.x(), bottom - panel.height(), panel.width(), panel.height()});
        if (self->relationTF->text().empty()) self->relationTF->setText(self->m_relationArr.front());
    });
}

void BingNewStuViewController::makeSure() {
    if (m_selectedRelation) relationTF->setText(*m_selectedRelation);
    hideMyPicker();
}

void BingNewStuViewController::hideMyPicker() {
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    ui::View::animate(
        kAnimationDuration,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->maskView->setAlpha(0);
            self->backgroundView->setTransform(ui::Transform::identity());
            auto panel = self->supPickerView->frame();
            self->supPickerView->setFrame(
                {panel.x(), self->view()->bounds().height(), panel.width(), panel.height()});
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->maskView->removeFromSuperview();
            self->supPickerView->removeFromSuperview();
        });
}

void BingNewStuViewController::keyboardShow(const foundation::Notification& notification) {
    const double duration = notification.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    ui::View::animate(duration, [weak] {
        if (auto self = weak.lock()) self->view()->setTransform(ui::Transform::translation(0, shiftHeight()));
    });
}

void BingNewStuViewController::keyboardHide(const foundation::Notification& notification) {
    const double duration = notification.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    ui::View::animate(duration, [weak] {
        if (auto self = weak.lock()) self->view()->setTransform(ui::Transform::identity());
    });
}

void BingNewStuViewController::touchesBegan(const ui::Touches&) {
    relationTF->resignFirstResponder();
}

void BingNewStuViewController::nextPage() {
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
    if (user->networkStatus == 0 || user->ssid().empty()) {
        alert("无法连接到服务器，请稍后再试", "", "确定");
        return;
    }
    AddbindRequest request;
    request.ssid = user->ssid();
    request.qcode = m_qcode;
    request.relation = relation;
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<AddbindRequest>(), request.body()));
    std::weak_ptr<BingNewStuViewController> weak = sharedAs<BingNewStuViewController>();
    send(request, [weak](const net::HttpResponse& response) {
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
            return;
        }
        core::Log::line(format("绑定 -- HTTPS Response: %@", response.json));
        const auto answer = AddbindRequest::read(response.json);
        auto self = weak.lock();
        if (!answer || !self) return;
        if (answer->state == 34) {
            alert("", "绑定关系已存在", "我知道了");
            return;
        }
        if (answer->state != 0) return;
        Toast::makeToastOnKeyWindow("绑定成功");
        auto& center = foundation::NotificationCenter::defaultCenter();
        // The bound students ask for the new list before they show again.
        center.post(Notifications::kReloadBindData);
        if (auto nav = self->navigationController(); nav && nav->viewControllers().size() > 1)
            nav->popToViewController(nav->viewControllers()[1], true);
        center.post(Notifications::kRemoveOriginControls);
        center.post(Notifications::kNeedRefreshGroupList);
    });
}

// --- Picker

int BingNewStuViewController::numberOfRowsInComponent(ui::PickerView&, int) {
    return static_cast<int>(m_relationArr.size());
}

std::optional<double> BingNewStuViewController::rowHeightForComponent(ui::PickerView&, int) {
    return kPickerRowHeight;
}

std::shared_ptr<ui::View> BingNewStuViewController::viewForRow(ui::PickerView&, int row, int,
                                                               std::shared_ptr<ui::View> reusingView) {
    auto label = std::dynamic_pointer_cast<ui::Label>(reusingView);
    if (!label) {
        label = std::make_shared<ui::Label>();
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        label->setFont(ui::Font::systemFont(15));
    }
    label->setText(m_relationArr[static_cast<std::size_t>(row)]);
    return label;
}

void BingNewStuViewController::didSelectRow(ui::PickerView&, int row, int) {
    const std::string& word = m_relationArr[static_cast<std::size_t>(row)];
    relationTF->setText(word);
    m_selectedRelation = word;
}

} // namespace school
