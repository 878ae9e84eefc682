#pragma once

#include "common/navigation/Screens.h"

namespace school {

// The app's screens behind the navigation seam: the shell alone sees every feature, so it is
// the one place that makes one feature's screen for another. The program and the tests' base
// install it in the environment.
class ShellScreens final : public Screens {
public:
    void conversation(const Stack& nav, const std::string& destId, const std::string& destType,
                      const std::string& title) override;
    void personCard(const Stack& nav, const std::string& uid) override;
    void conversationPeerCard(const Stack& nav, const std::string& uid) override;
    void groupMembers(const Stack& nav, const std::string& groupId) override;
    void friendRequests(const Stack& nav) override;
    void addFriend(const Stack& nav) override;
    void binding(const Stack& nav) override;
    void bindingConfirm(const Stack& nav, const foundation::Value& data) override;
    void parentStudents(const Stack& nav) override;
    void teacherClasses(const Stack& nav) override;
    void studentParents(const Stack& nav, const std::string& uid) override;
    void studentTeachers(const Stack& nav, const std::string& uid) override;
    void personPosts(const Stack& nav, const std::string& uid, const foundation::Value& utype,
                     const std::string& nick, std::shared_ptr<graphics::Image> headImage) override;
    void personalCentre(const Stack& nav) override;
    void feedback(const Stack& nav) override;
    void signUpConfirmation(const Stack& nav, int statusType) override;
    void passwordReset(const Stack& nav, int utype) override;
    void mainTabBar(const Stack& nav) override;
    void scan(const Stack& nav, const std::string& purpose, std::shared_ptr<ScanViewStyle> style,
              std::optional<std::string> tip, ScanCompletion completion) override;
    void webPage(const Stack& nav, const std::string& url) override;
    void webPageHtml(const Stack& nav, const std::string& html) override;

    // Whether uid is the signed-in user's own id, as text or by integer value.
    static bool isOwnId(const std::string& uid);
};

} // namespace school
