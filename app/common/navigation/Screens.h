#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace foundation {
class Value;
}
namespace graphics {
class Image;
}
namespace ui {
class NavigationController;
}

namespace school {

struct ScanViewStyle;

// The screens one feature opens in another. A feature folder includes only itself,
// app/common and platform, so it never names another feature's screen: it asks this seam,
// which the shell implements (ShellScreens) and the environment owns
// (AppEnvironment::screens()); a test puts a recording fake in its place to check what was
// opened without building it.
//
// Every opening pushes, animated unless said otherwise, on the navigation stack given, with
// the bottom bar hidden (the main tab bar aside); a null stack opens nothing. A screen whose feature is not
// built yet opens as a plain placeholder screen. Main thread only.
class Screens {
public:
    using Stack = std::shared_ptr<ui::NavigationController>;
    // Called with the text a scan found for the caller; maybe never.
    using ScanCompletion = std::function<void(const std::string& text)>;

    virtual ~Screens() = default;

    // The current environment's screens.
    static Screens& shared();
    // What stands in before anything installed the screens: each opening is logged as not
    // done, and nothing opens.
    static std::shared_ptr<Screens> unset();

    // --- Chat
    // The conversation with a person (destType "0", destId a user id) or a group ("1", a
    // group id), titled. Opening reads nothing and changes no unread count: the caller lowers
    // the conversation's count where it does today.
    virtual void conversation(const Stack& nav, const std::string& destId, const std::string& destType,
                              const std::string& title) = 0;

    // --- Contacts
    // Own-profile rule: the personal centre for the signed-in user's own id (equal as text or
    // by integer value), else the person card of uid.
    virtual void personCard(const Stack& nav, const std::string& uid) = 0;
    // The card of a conversation's peer, opened from that conversation: its send-message
    // button goes back to it instead of opening another one.
    virtual void conversationPeerCard(const Stack& nav, const std::string& uid) = 0;
    // The information page of a chat group and its members.
    virtual void groupMembers(const Stack& nav, const std::string& groupId) = 0;
    // The friend requests sent and received ("新的朋友").
    virtual void friendRequests(const Stack& nav) = 0;
    virtual void addFriend(const Stack& nav) = 0;
    // The signed-in parent's bound students, with the row that binds another.
    virtual void binding(const Stack& nav) = 0;
    // The confirm-binding screen of the student an activation code stands for: data is the
    // "data" object of the "/bindinfo" answer. Pushed without animation.
    virtual void bindingConfirm(const Stack& nav, const foundation::Value& data) = 0;
    // The rosters of the chat tab's contacts entries: a parent's bound students, a teacher's
    // classes, a student's parents and teachers (by the student's user id).
    virtual void parentStudents(const Stack& nav) = 0;
    virtual void teacherClasses(const Stack& nav) = 0;
    virtual void studentParents(const Stack& nav, const std::string& uid) = 0;
    virtual void studentTeachers(const Stack& nav, const std::string& uid) = 0;

    // --- Circle
    // One person's posts (user type as the person record has it), titled with the nickname
    // and headed by the head picture the opener already shows, when it has one.
    virtual void personPosts(const Stack& nav, const std::string& uid, const foundation::Value& utype,
                             const std::string& nick, std::shared_ptr<graphics::Image> headImage) = 0;

    // --- Account and "me"
    virtual void personalCentre(const Stack& nav) = 0;
    virtual void feedback(const Stack& nav) = 0;
    // The first screen of the sign-up flow, for the user type of the activation record
    // ("type" of the "/bindinfo" answer's "info"). Pushed without animation.
    virtual void signUpConfirmation(const Stack& nav, int statusType) = 0;
    // The password reset of a user type: 4 the student's, 1 or 2 the parent's and teacher's.
    virtual void passwordReset(const Stack& nav, int utype) = 0;
    // The main tab bar, pushed at the end of sign-up on the log-in screen's stack.
    virtual void mainTabBar(const Stack& nav) = 0;

    // --- Apps, web pages and scanning
    // The scan screen for a purpose ("isLogin", "isReg", "isBinding", "isAddFriend", or the
    // empty text for none), with its frame style, tip (nothing: the screen's own) and the
    // callback of what it found for the caller; it shows its torch bar.
    virtual void scan(const Stack& nav, const std::string& purpose, std::shared_ptr<ScanViewStyle> style,
                      std::optional<std::string> tip, ScanCompletion completion) = 0;
    // The in-app web page of an address, or of an HTML text without one.
    virtual void webPage(const Stack& nav, const std::string& url) = 0;
    virtual void webPageHtml(const Stack& nav, const std::string& html) = 0;
};

} // namespace school
