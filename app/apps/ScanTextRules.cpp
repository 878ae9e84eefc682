/*
 * Turns a scanned text and a scan purpose into one ScanDecision without touching any screen.
 * decideScanText splits the text at commas and hands the parts to one of three walks: log-in, code
 * (sign-up and binding, which differ only in whether accounts are collected) or account. Each walk
 * goes part by part, records how many parts it looked at, and returns the first decisive outcome,
 * or a fallback when none is found. The alert and act helpers fill only the fields each outcome
 * needs and leave the rest at their defaults.
 */
#include "apps/ScanTextRules.h"

namespace school {

namespace {

constexpr const char* kNoUsableInfo = "该二维码中没有可用的信息";
constexpr const char* kNoActivationCode = "该二维码中没有可用的激活码";
constexpr const char* kStudentsOnly = "仅学生可以扫码登录";
constexpr const char* kGotIt = "知道了";
constexpr const char* kIGotIt = "我知道了";

ScanDecision alert(const char* message, const char* button, ScanDecision::After after) {
    ScanDecision d;
    d.action = ScanDecision::Action::Alert;
    d.text = message;
    d.button = button;
    d.after = after;
    return d;
}

ScanDecision act(ScanDecision::Action action, std::string text = {}) {
    ScanDecision d;
    d.action = action;
    d.text = std::move(text);
    return d;
}

// Log-in: the first part with ":" or "/" decides; a text with neither shows whole.
ScanDecision forLogin(const std::vector<std::string>& parts) {
    using Action = ScanDecision::Action;
    using After = ScanDecision::After;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        ScanDecision d;
        if (part.find(':') != std::string::npos) {
            const auto fields = splitScanText(part, ':');
            // A part that does not split into exactly two fields, such as "4:a:b", gets an empty
            // type and also falls to the result screen.
            const std::string type = fields.size() == 2 ? fields[0] : std::string();
            const std::string value = fields.size() == 2 ? fields[1] : std::string();
            if (type == "4" || type == "1") {
                if (value.empty()) {
                    // An empty code stands for nobody: asking for it only earns a failure.
                    d = alert(kNoUsableInfo, kGotIt, After::ScanAgain);
                } else {
                    d = act(Action::Lookup, value);
                    d.utype = type == "4" ? 4 : 1;
                }
            } else if (type == "2") {
                d = alert(kStudentsOnly, kGotIt, After::Close);
            } else if (type == "0") {
                // Type 0 always alerts; an empty value scans again, and a filled one closes.
                d = alert(kNoUsableInfo, kGotIt, value.empty() ? After::ScanAgain : After::Close);
            } else {
                // A web address, or a part of another kind: nothing to look up.
                d = act(Action::ResultScreen);
            }
        } else if (part.find('/') != std::string::npos) {
            const auto fields = splitScanText(part, '/');
            // The third field is the account: "a/b/c" gives c, while "a/b" or "a//" alerts.
            if (fields.size() >= 3 && !fields[2].empty()) {
                d = act(Action::CloseAndCall, fields[2]);
            } else {
                d = alert(kNoUsableInfo, kIGotIt, After::Nothing);
                d.closeFirst = true;
            }
        } else {
            // A part with neither separator is passed over, but it still counts in the partsWalked
            // of a later decision.
            continue;
        }
        // Example: the parts "x" and "4:77" give a Lookup of 77 with utype 4 and partsWalked 2.
        d.partsWalked = i + 1;
        return d;
    }
    ScanDecision d = act(Action::ResultScreen);
    d.partsWalked = parts.size();
    return d;
}

// Sign-up and binding: the first non-empty code of the pad's user type; sign-up also hands
// the first account it meets to its caller.
ScanDecision forCode(const std::vector<std::string>& parts, std::int64_t purposeUserType, bool takesAccount) {
    // The pad's type is compared as text, so 4 matches "4"; a type of 0 matches nothing, since
    // account parts are excluded below.
    const std::string wanted = std::to_string(purposeUserType);
    std::optional<std::string> found;
    std::optional<std::string> account;
    std::size_t walked = 0;
    for (const std::string& part : parts) {
        ++walked;
        const auto fields = splitScanText(part, ':');
        if (fields.size() != 2) continue;
        // An account is never an activation code, whatever the pad holds.
        if (fields[0] == wanted && fields[0] != "0") {
            found = fields[1];
            // A matching empty value is remembered and the walk goes on: "4:" then "4:9" looks up
            // 9, while "4:" alone changes only the alert's text.
            if (!found->empty()) break;
        } else if (takesAccount && fields[0] == "0" && !fields[1].empty() && !account) {
            account = fields[1];
        }
    }
    ScanDecision d;
    if (found && !found->empty())
        d = act(ScanDecision::Action::Lookup, *found);
    else
        d = alert(found ? kNoUsableInfo : kNoActivationCode, kGotIt, ScanDecision::After::ScanAgain);
    // Binding passes false, so its account stays empty.
    d.account = account;
    d.partsWalked = walked;
    return d;
}

// Adding a friend, or a web page's request: the first account with a value.
ScanDecision forAccount(const std::vector<std::string>& parts) {
    bool found = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto fields = splitScanText(parts[i], ':');
        // Parts that are not exactly "0:value" are passed over.
        if (fields.size() != 2 || fields[0] != "0") continue;
        found = true;
        // An empty account is still noted, so with no filled account later the outcome is Wait,
        // not an alert: "0:" gives Wait, and "4:9" here gives the alert.
        if (fields[1].empty()) continue;
        ScanDecision d = act(ScanDecision::Action::Call, fields[1]);
        d.partsWalked = i + 1;
        return d;
    }
    ScanDecision d = found ? act(ScanDecision::Action::Wait)
                           : alert(kNoUsableInfo, kGotIt, ScanDecision::After::ScanAgain);
    d.partsWalked = parts.size();
    return d;
}

} // namespace

std::vector<std::string> splitScanText(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        // An empty text yields one empty field, never none, and a trailing separator adds a final
        // empty field.
        fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return fields;
        start = at + 1;
    }
}

ScanDecision decideScanText(const std::string& text, const std::string& purpose,
                            std::int64_t purposeUserType) {
    const auto parts = splitScanText(text, ',');
    if (purpose == ScanPurpose::kLogin) return forLogin(parts);
    if (purpose == ScanPurpose::kReg) return forCode(parts, purposeUserType, true);
    if (purpose == ScanPurpose::kBinding) return forCode(parts, purposeUserType, false);
    // The purpose is compared by content, so each named case needs an exact match; anything else
    // lands here.
    return forAccount(parts);
}

} // namespace school
