#include "apps/VQSScanViewController.h"

#include "common/navigation/Screens.h"
#include "common/requests/BindinfoRequest.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <optional>
#include <vector>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

constexpr double kFrameSide = 220;

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return fields;
        start = at + 1;
    }
}

} // namespace

void VQSScanViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::black());
    const ui::Size screen = ui::Screen::main().size();
    const double up = m_style ? m_style->centerUpOffset : 0;
    const ui::Rect frame{(screen.width - kFrameSide) / 2, (screen.height - kFrameSide) / 2 - up, kFrameSide,
                         kFrameSide};
    m_scanFrame = ui::View::create(frame);
    m_scanFrame->setBackgroundColor(ui::Color::clear());
    m_scanFrame->setBorderColor(ui::Color::rgb(0, 200, 80));
    m_scanFrame->setBorderWidth(m_style && m_style->cornerStyle == 2 ? 2 : 1);
    view()->addSubview(m_scanFrame);
    m_tipLabel = ui::Label::create({0, frame.maxY() + 20, screen.width, 20});
    m_tipLabel->setTextAlignment(ui::TextAlignment::Center);
    m_tipLabel->setTextColor(ui::Color::white());
    m_tipLabel->setFont(ui::Font::systemFont(13));
    m_tipLabel->setText(m_tipStr.value_or(""));
    view()->addSubview(m_tipLabel);
}

void VQSScanViewController::showWait() {
    if (m_waitLabel || !m_scanFrame) return;
    m_waitLabel = ui::Label::create(m_scanFrame->bounds());
    m_waitLabel->setTextAlignment(ui::TextAlignment::Center);
    m_waitLabel->setTextColor(ui::Color::white());
    m_waitLabel->setFont(ui::Font::systemFont(15));
    m_waitLabel->setText(kWaitText);
    m_scanFrame->addSubview(m_waitLabel);
}

void VQSScanViewController::hideWait() {
    if (m_waitLabel) m_waitLabel->removeFromSuperview();
    m_waitLabel.reset();
}

void VQSScanViewController::showMessage(const std::string& message) {
    hideWait();
    std::make_shared<ui::AlertView>("", message, nullptr, "知道了")->show();
}

void VQSScanViewController::showNextVCWithScanResult(const std::string& text) {
    // Only the binding purpose is answered so far.
    if (m_statusType != "isBinding") return;
    showWait();
    auto regData = Util::getRegData();
    const std::string purposeType =
        std::to_string(regData->regInfo["utype"].isNil() ? 0 : regData->regInfo["utype"].integerValue());
    // A part "type:code" of the pad's user type gives the code; the first non-empty one wins.
    std::optional<std::string> found;
    for (const std::string& part : split(text, ',')) {
        const auto fields = split(part, ':');
        // An activation code lets whoever holds it bind a student: it never reaches the log.
        if (fields.size() == 2 && (fields[0] == "1" || fields[0] == "2" || fields[0] == "4"))
            core::Log::addSecret(fields[1]);
        core::Log::line(
            format("qcodeKeyPair: %@", foundation::Value(foundation::Array(fields.begin(), fields.end()))));
        if (fields.size() != 2 || fields[0] != purposeType) continue;
        found = fields[1];
        if (!found->empty()) break;
    }
    if (!found) {
        showMessage("该二维码中没有可用的激活码");
        return;
    }
    regData->regInfo.set("qcode", *found);
    getQcodeInfo();
}

void VQSScanViewController::getQcodeInfo() {
    if (Util::getCurrentUserInfo()->networkStatus == 0) {
        showMessage("网络无法连接，无法完成本操作");
        return;
    }
    const Value& regInfo = Util::getRegData()->regInfo;
    BindinfoRequest request;
    request.type = regInfo["utype"].isNil() ? 0 : regInfo["utype"].integerValue();
    request.qcode = regInfo["qcode"].stringValue();
    const std::int64_t type = request.type;
    std::weak_ptr<VQSScanViewController> weak = sharedAs<VQSScanViewController>();
    send(request, [weak, type](const net::HttpResponse& response) {
        std::string message = "获取激活码相关信息失败，请重试";
        if (!response.ok()) {
            core::Log::line(format("Error: %@", response.error));
        } else {
            core::Log::line(format("JSON: %@", response.json));
            const auto answer = BindinfoRequest::read(response.json);
            if (answer && answer->state == 10) {
                message = "激活码无效";
            } else if (answer && answer->state == 0 && answer->data.isDictionary()) {
                // The session and the pad learn the student whether or not the screen is still there.
                Util::getCurrentUserInfo()->receiveData = answer->info;
                if (type == 4) Util::getRegData()->regInfo.set("account", answer->data["ryh"]);
                auto self = weak.lock();
                if (!self) return;
                self->hideWait();
                if (self->m_statusType != "isBinding") return;
                Screens::shared().bindingConfirm(self->navigationController(), answer->data);
                return;
            }
        }
        if (auto self = weak.lock()) self->showMessage(message);
    });
}

} // namespace school
