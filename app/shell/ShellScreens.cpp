/*
 * Opens the shell's screens on a navigation stack the caller passes in. Each helper builds one
 * screen, sets it up from its arguments and hands it to pushHidingBar, which hides the tab bar
 * beneath it. isOwnId turns the user's own card into the personal centre. mainTabBar pushes its
 * screen directly rather than through pushHidingBar.
 */
#include "shell/ShellScreens.h"

#include "apps/VQSScanViewController.h"
#include "apps/aboutWebPageViewController.h"
#include "chat/ChatWindowViewController.h"
#include "circle/PersonInfoViewController.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "contacts/AddFndViewController.h"
#include "contacts/BindingViewController.h"
#include "contacts/BingNewStuViewController.h"
#include "contacts/PBDStuListViewController.h"
#include "contacts/PersonDetailViewController.h"
#include "contacts/SParentViewController.h"
#include "contacts/TClsViewController.h"
#include "contacts/authInfoViewController.h"
#include "contacts/gmlistViewController.h"
#include "contacts/stuTeacherListViewController.h"
#include "me/reportViewController.h"
#include "me/userCenterViewController.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "shell/MainTabBarViewController.h"
#include "signup/RPTPwdViewController.h"
#include "signup/RegMainInfoViewController.h"

namespace school {

namespace {

// animated defaults to true. bindingConfirm and signUpConfirmation pass false.
void pushHidingBar(const Screens::Stack& nav, const std::shared_ptr<ui::ViewController>& screen,
                   bool animated = true) {
    // A null stack pushes nothing, though the caller has already built the screen by then.
    if (!nav) return;
    // This is set before the push so the screen enters without the bottom bar.
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, animated);
}

} // namespace

// The ids are compared as text first, then as integers, so two spellings with the same nonzero
// integer value still match.
bool ShellScreens::isOwnId(const std::string& uid) {
    const std::string own = Util::getCurrentUserInfo()->identity().uid;
    if (uid == own) return true;
    const std::int64_t ownValue = foundation::integerValueOfText(own);
    // The nonzero test keeps two ids that both read as 0 (empty or not numeric) from counting as
    // the same user.
    return ownValue != 0 && foundation::integerValueOfText(uid) == ownValue;
}

void ShellScreens::conversation(const Stack& nav, const std::string& destId, const std::string& destType,
                                const std::string& title) {
    // initWithID gets the destination id and type, and the same id also goes into deleteRow.
    auto chat = ChatWindowViewController::initWithID(destId, destType);
    chat->setTitle(title);
    chat->deleteRow = destId;
    pushHidingBar(nav, chat);
}

void ShellScreens::personCard(const Stack& nav, const std::string& uid) {
    // The user's own id opens the personal centre instead of a detail card.
    if (isOwnId(uid))
        personalCentre(nav);
    else
        pushHidingBar(nav, PersonDetailViewController::initWithUID(uid));
}

void ShellScreens::conversationPeerCard(const Stack& nav, const std::string& uid) {
    // Unlike personCard, this makes no own-id check: it always gives a detail card with
    // setNeedBack(true).
    auto card = PersonDetailViewController::initWithUID(uid);
    card->setNeedBack(true);
    pushHidingBar(nav, card);
}

void ShellScreens::groupMembers(const Stack& nav, const std::string& groupId) {
    pushHidingBar(nav, gmlistViewController::initWithGPID(groupId));
}

void ShellScreens::friendRequests(const Stack& nav) {
    pushHidingBar(nav, std::make_shared<authInfoViewController>());
}

void ShellScreens::addFriend(const Stack& nav) {
    pushHidingBar(nav, std::make_shared<AddFndViewController>());
}

void ShellScreens::binding(const Stack& nav) {
    pushHidingBar(nav, std::make_shared<BindingViewController>());
}

void ShellScreens::bindingConfirm(const Stack& nav, const foundation::Value& data) {
    auto confirm = std::make_shared<BingNewStuViewController>();
    confirm->setMsgDict(data);
    // The screen takes the given data as its message dictionary and comes in without animation.
    pushHidingBar(nav, confirm, false);
}

void ShellScreens::parentStudents(const Stack& nav) {
    pushHidingBar(nav, std::make_shared<PBDStuListViewController>());
}

void ShellScreens::teacherClasses(const Stack& nav) {
    pushHidingBar(nav, std::make_shared<TClsViewController>());
}

void ShellScreens::studentParents(const Stack& nav, const std::string& uid) {
    pushHidingBar(nav, SParentViewController::initWihtUID(uid));
}

void ShellScreens::studentTeachers(const Stack& nav, const std::string& uid) {
    pushHidingBar(nav, stuTeacherListViewController::initWithGPID(uid));
}

void ShellScreens::personPosts(const Stack& nav, const std::string& uid, const foundation::Value& utype,
                               const std::string& nick, std::shared_ptr<graphics::Image> headImage) {
    // The card takes the uid and user type, then gets the nickname as its title and the head
    // image, which is moved in.
    auto posts = PersonInfoViewController::initWithUID(uid, utype);
    posts->setTitleNmae(nick);
    posts->setHeadImage(std::move(headImage));
    pushHidingBar(nav, posts);
}

void ShellScreens::personalCentre(const Stack& nav) {
    pushHidingBar(nav, std::make_shared<userCenterViewController>());
}

void ShellScreens::feedback(const Stack& nav) {
    pushHidingBar(nav, std::make_shared<reportViewController>());
}

void ShellScreens::signUpConfirmation(const Stack& nav, int statusType) {
    auto confirmation = std::make_shared<RegMainInfoViewController>();
    confirmation->setStatusType(statusType);
    // Like bindingConfirm, this screen is pushed without animation.
    pushHidingBar(nav, confirmation, false);
}

void ShellScreens::passwordReset(const Stack& nav, int utype) {
    // A utype of 4 opens RStuPwdViewController. Any other value, including unexpected ones, opens
    // RPTPwdViewController.
    if (utype == 4)
        pushHidingBar(nav, std::make_shared<RStuPwdViewController>());
    else
        pushHidingBar(nav, std::make_shared<RPTPwdViewController>());
}

void ShellScreens::mainTabBar(const Stack& nav) {
    // A new MainTabBarViewController is built on each call, and its viewDidLoad finishes the
    // log-in. Its bottom-bar setting is left as it is.
    if (nav) nav->pushViewController(std::make_shared<MainTabBarViewController>(), true);
}

void ShellScreens::scan(const Stack& nav, const std::string& purpose, std::shared_ptr<ScanViewStyle> style,
                        std::optional<std::string> tip, ScanCompletion completion) {
    // The completion and the optional tip are moved in, and purpose becomes the status type.
    auto scan = std::make_shared<VQSScanViewController>();
    scan->setCompletionBlock(std::move(completion));
    scan->setTipStr(std::move(tip));
    scan->setStatusType(purpose);
    scan->setStyle(std::move(style));
    scan->setIsQQSimulator(true); // the bottom tool bar with the torch
    pushHidingBar(nav, scan);
}

void ShellScreens::webPage(const Stack& nav, const std::string& url) {
    pushHidingBar(nav, aboutWebPageViewController::initWithUrl(url));
}

void ShellScreens::webPageHtml(const Stack& nav, const std::string& html) {
    // The page gets no URL; it shows the HTML that is set right after it is built.
    auto page = aboutWebPageViewController::initWithUrl(std::nullopt);
    page->setHTMLStr(html);
    pushHidingBar(nav, page);
}

} // namespace school
