#pragma once

// The navigation seam's fake: it opens nothing and keeps what was asked, so that a test
// checks "the card of 10101 was opened" without building the card.

#include "common/navigation/ScanViewStyle.h"
#include "common/navigation/Screens.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace school::test {

class RecordingScreens final : public Screens {
public:
    // One opening: the seam's operation and its arguments as text, e.g.
    // "conversation(10101, 0, 张老师)", and the stack it was asked for (held weakly).
    struct Opening {
        std::string call;
        std::weak_ptr<ui::NavigationController> nav;
    };

    const std::vector<Opening>& openings() const { return m_openings; }
    // The calls alone, in order.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& o : m_openings)
            out.push_back(o.call);
        return out;
    }
    // The last call, or the empty text when nothing was opened.
    std::string last() const { return m_openings.empty() ? std::string() : m_openings.back().call; }
    void clear() { m_openings.clear(); }

    // What the last scan was asked with: the test answers as the scan screen would.
    const std::shared_ptr<ScanViewStyle>& scanStyle() const { return m_scanStyle; }
    const std::optional<std::string>& scanTip() const { return m_scanTip; }
    const ScanCompletion& scanCompletion() const { return m_scanCompletion; }
    // The "data" given to the last confirm-binding opening.
    const foundation::Value& bindingData() const { return m_bindingData; }
    // The head picture given to the last opening of a person's posts.
    const std::shared_ptr<graphics::Image>& postsHeadImage() const { return m_postsHeadImage; }

    void conversation(const Stack& nav, const std::string& destId, const std::string& destType,
                      const std::string& title) override {
        record(nav, "conversation", {destId, destType, title});
    }
    void personCard(const Stack& nav, const std::string& uid) override { record(nav, "personCard", {uid}); }
    void conversationPeerCard(const Stack& nav, const std::string& uid) override {
        record(nav, "conversationPeerCard", {uid});
    }
    void groupMembers(const Stack& nav, const std::string& groupId) override {
        record(nav, "groupMembers", {groupId});
    }
    void friendRequests(const Stack& nav) override { record(nav, "friendRequests", {}); }
    void addFriend(const Stack& nav) override { record(nav, "addFriend", {}); }
    void binding(const Stack& nav) override { record(nav, "binding", {}); }
    void bindingConfirm(const Stack& nav, const foundation::Value& data) override {
        m_bindingData = data;
        record(nav, "bindingConfirm", {});
    }
    void parentStudents(const Stack& nav) override { record(nav, "parentStudents", {}); }
    void teacherClasses(const Stack& nav) override { record(nav, "teacherClasses", {}); }
    void studentParents(const Stack& nav, const std::string& uid) override {
        record(nav, "studentParents", {uid});
    }
    void studentTeachers(const Stack& nav, const std::string& uid) override {
        record(nav, "studentTeachers", {uid});
    }
    void personPosts(const Stack& nav, const std::string& uid, const foundation::Value& utype,
                     const std::string& nick, std::shared_ptr<graphics::Image> headImage) override {
        m_postsHeadImage = std::move(headImage);
        record(nav, "personPosts", {uid, utype.describe(), nick});
    }
    void personalCentre(const Stack& nav) override { record(nav, "personalCentre", {}); }
    void feedback(const Stack& nav) override { record(nav, "feedback", {}); }
    void signUpConfirmation(const Stack& nav, int statusType) override {
        record(nav, "signUpConfirmation", {std::to_string(statusType)});
    }
    void passwordReset(const Stack& nav, int utype) override {
        record(nav, "passwordReset", {std::to_string(utype)});
    }
    void mainTabBar(const Stack& nav) override { record(nav, "mainTabBar", {}); }
    void scan(const Stack& nav, const std::string& purpose, std::shared_ptr<ScanViewStyle> style,
              std::optional<std::string> tip, ScanCompletion completion) override {
        m_scanStyle = std::move(style);
        m_scanTip = std::move(tip);
        m_scanCompletion = std::move(completion);
        record(nav, "scan", {purpose});
    }
    void webPage(const Stack& nav, const std::string& url) override { record(nav, "webPage", {url}); }
    void webPageHtml(const Stack& nav, const std::string& html) override {
        record(nav, "webPageHtml", {html});
    }

private:
    void record(const Stack& nav, const char* name, const std::vector<std::string>& args) {
        std::string call = std::string(name) + "(";
        for (std::size_t i = 0; i < args.size(); ++i)
            call += (i ? ", " : "") + args[i];
        m_openings.push_back({call + ")", nav});
    }

    std::vector<Opening> m_openings;
    std::shared_ptr<ScanViewStyle> m_scanStyle;
    std::optional<std::string> m_scanTip;
    ScanCompletion m_scanCompletion;
    foundation::Value m_bindingData;
    std::shared_ptr<graphics::Image> m_postsHeadImage;
};

} // namespace school::test
