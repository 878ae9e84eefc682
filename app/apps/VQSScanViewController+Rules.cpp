// The scan screen's reading of a recognised text and its activation-code lookup: the rules
// decide (ScanTextRules), the screen carries the outcome out.

#include "apps/ScanResultViewController.h"
#include "apps/ScanTextRules.h"
#include "apps/VQSScanViewController.h"
#include "common/navigation/Screens.h"
#include "common/requests/BindinfoRequest.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScanView.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

constexpr const char* kLookupFailed = "获取激活码相关信息失败，请重试";

std::int64_t padUserType() {
    const Value& utype = Util::getRegData()->regInfo["utype"];
    return utype.isNil() ? 0 : utype.integerValue();
}

} // namespace

void VQSScanViewController::showNextVCWithScanResult(const std::string& text) {
    if (m_qRScanView) m_qRScanView->showBusy(kWaitText);
    const ScanDecision decision = decideScanText(text, m_statusType, padUserType());
    const auto parts = splitScanText(text, ',');
    for (const std::string& part : parts) {
        const auto fields = splitScanText(part, ':');
        // An activation code lets whoever holds it sign up or bind a student: never logged.
        if (fields.size() == 2 && (fields[0] == "1" || fields[0] == "2" || fields[0] == "4"))
            core::Log::addSecret(fields[1]);
    }
    if (m_statusType == ScanPurpose::kReg || m_statusType == ScanPurpose::kBinding) {
        for (std::size_t i = 0; i < decision.partsWalked && i < parts.size(); ++i) {
            const auto fields = splitScanText(parts[i], ':');
            core::Log::line(
                format("qcodeKeyPair: %@", Value(foundation::Array(fields.begin(), fields.end()))));
        }
    }
    carryOut(decision, text);
}

void VQSScanViewController::carryOut(const ScanDecision& d, const std::string& text) {
    using Action = ScanDecision::Action;
    using After = ScanDecision::After;
    // Sign-up hands an account on while it goes on looking for the activation code.
    if (d.account) call(*d.account);
    if (d.action == Action::Lookup) {
        Value& regInfo = Util::getRegData()->regInfo;
        if (d.utype) regInfo.set("utype", *d.utype);
        regInfo.set("qcode", d.text);
        getQcodeInfo();
        return;
    }
    // The caller has the account and acts on it (a lookup, an answer to its page): the camera
    // stays off and "请稍后" stays until the screen shows again or the caller asks for another
    // code (scanAgain), as a reader that kept reading would hand the same code over, with its
    // sound, at every frame. An account part without a value waits the same way.
    if (d.action == Action::Call) {
        call(d.text);
        return;
    }
    if (d.action == Action::Wait) return;
    if (m_qRScanView) m_qRScanView->hideBusy();
    switch (d.action) {
    case Action::ResultScreen: {
        auto result = std::make_shared<ScanResultViewController>();
        result->setStrScan(text);
        if (auto nav = navigationController()) nav->pushViewController(result, true);
        break;
    }
    case Action::Alert: {
        if (d.closeFirst) closeScreen();
        std::weak_ptr<VQSScanViewController> weak = self();
        const After after = d.after;
        showAlert("", d.text, d.button, [weak, after] {
            auto s = weak.lock();
            if (!s) return;
            if (after == After::Close) s->closeScreen();
            if (after == After::ScanAgain) s->restartScanning();
        });
        break;
    }
    case Action::CloseAndCall:
        closeScreen();
        call(d.text);
        break;
    case Action::Lookup:
    case Action::Call:
    case Action::Wait:
        break;
    }
}

void VQSScanViewController::getQcodeInfo() {
    if (Util::getCurrentUserInfo()->connection().networkStatus == 0) {
        showMessage("网络无法连接，无法完成本操作");
        return;
    }
    const Value& regInfo = Util::getRegData()->regInfo;
    BindinfoRequest request;
    request.type = padUserType();
    request.qcode = regInfo["qcode"].stringValue();
    // The screen lives until its answer is handled, also when the user has left it.
    send(request, [self = self(), type = request.type](const net::HttpResponse& response) {
        self->lookupAnswered(type, response);
    });
}

void VQSScanViewController::lookupAnswered(std::int64_t lookupType, const net::HttpResponse& response) {
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        showMessage(kLookupFailed);
        return;
    }
    // The activation record names a child: the answer is kept out of the log like the code.
    core::Log::addSecret(response.json.describe());
    core::Log::line(format("JSON: %@", response.json));
    const auto answer = BindinfoRequest::read(response.json);
    if (!answer || answer->state != 0) {
        showMessage(answer && answer->state == 10 ? "激活码无效" : kLookupFailed);
        return;
    }
    if (m_qRScanView) m_qRScanView->hideBusy();
    const Value& data = answer->data;
    if (!data.isDictionary()) {
        showMessage(kLookupFailed);
        return;
    }
    if (m_statusType == ScanPurpose::kLogin) {
        const std::string account = data["ryh"].stringValue();
        // Without a person number there is no account to fill in.
        if (account.empty()) {
            showMessage(kLookupFailed);
            return;
        }
        closeScreen();
        call(account);
        return;
    }
    Util::getCurrentUserInfo()->scanAnswer = answer->info;
    if (lookupType == 4) Util::getRegData()->regInfo.set("account", data["ryh"]);
    auto nav = navigationController();
    if (!nav) return;
    if (m_statusType == ScanPurpose::kBinding)
        Screens::shared().bindingConfirm(nav, data);
    else
        Screens::shared().signUpConfirmation(nav, answer->info["type"].intValue());
}

void VQSScanViewController::showMessage(const std::string& message) {
    if (m_qRScanView) m_qRScanView->hideBusy();
    // A screen the user has left says nothing more.
    if (!navigationController()) return;
    std::weak_ptr<VQSScanViewController> weak = self();
    showAlert("", message, "知道了", [weak] {
        if (auto s = weak.lock()) s->restartScanning();
    });
}

void VQSScanViewController::closeScreen() {
    auto nav = navigationController();
    // Only the screen on top is closed: a pop would otherwise take another screen away.
    if (nav && nav->topViewController().get() == this) nav->popViewController(true);
}

void VQSScanViewController::call(const std::string& text) {
    if (m_completion) m_completion(text);
}

} // namespace school
