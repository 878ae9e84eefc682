/*
 * Supplies Screens::shared, which forwards to the current environment's screens, and
 * Screens::unset, a placeholder whose every opening only logs a line naming the screen and opens
 * nothing. The placeholder ignores all its arguments, the stack and a scan's completion included,
 * so that completion is never called.
 */
#include "common/navigation/Screens.h"

#include "common/environment/AppEnvironment.h"
#include "platform/core/Log.h"

namespace school {

namespace {

// Each override passes its own method name to notOpened, so the log shows which opening was asked
// for before screens were installed.
class UnsetScreens final : public Screens {
public:
    void conversation(const Stack&, const std::string&, const std::string&, const std::string&) override {
        notOpened("conversation");
    }
    void personCard(const Stack&, const std::string&) override { notOpened("personCard"); }
    void conversationPeerCard(const Stack&, const std::string&) override {
        notOpened("conversationPeerCard");
    }
    void groupMembers(const Stack&, const std::string&) override { notOpened("groupMembers"); }
    void friendRequests(const Stack&) override { notOpened("friendRequests"); }
    void addFriend(const Stack&) override { notOpened("addFriend"); }
    void binding(const Stack&) override { notOpened("binding"); }
    void bindingConfirm(const Stack&, const foundation::Value&) override { notOpened("bindingConfirm"); }
    void parentStudents(const Stack&) override { notOpened("parentStudents"); }
    void teacherClasses(const Stack&) override { notOpened("teacherClasses"); }
    void studentParents(const Stack&, const std::string&) override { notOpened("studentParents"); }
    void studentTeachers(const Stack&, const std::string&) override { notOpened("studentTeachers"); }
    void personPosts(const Stack&, const std::string&, const foundation::Value&, const std::string&,
                     std::shared_ptr<graphics::Image>) override {
        notOpened("personPosts");
    }
    void personalCentre(const Stack&) override { notOpened("personalCentre"); }
    void feedback(const Stack&) override { notOpened("feedback"); }
    void signUpConfirmation(const Stack&, int) override { notOpened("signUpConfirmation"); }
    void passwordReset(const Stack&, int) override { notOpened("passwordReset"); }
    void mainTabBar(const Stack&) override { notOpened("mainTabBar"); }
    void scan(const Stack&, const std::string&, std::shared_ptr<ScanViewStyle>, std::optional<std::string>,
              ScanCompletion) override {
        // The completion is dropped uncalled, which the "maybe never" of ScanCompletion allows.
        notOpened("scan");
    }
    void webPage(const Stack&, const std::string&) override { notOpened("webPage"); }
    void webPageHtml(const Stack&, const std::string&) override { notOpened("webPageHtml"); }

private:
    // For a scan this logs "screens: none installed, scan not opened".
    static void notOpened(const char* screen) {
        core::Log::line(std::string("screens: none installed, ") + screen + " not opened");
    }
};

} // namespace

// Looked up on every call, so it follows whichever environment is current.
Screens& Screens::shared() {
    return AppEnvironment::current().screens();
}

std::shared_ptr<Screens> Screens::unset() {
    // Each call makes a new placeholder; it holds no state, so every instance behaves alike.
    return std::make_shared<UnsetScreens>();
}

} // namespace school
