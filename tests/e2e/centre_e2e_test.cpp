// The personal centre against the stand-in over loopback, tried as a new user would: a
// teacher's new nickname on the card a friend opens, a picture from the album on the file
// server and back after a new log-in, and a new number proved by the code the admin
// interface shows, after which only the new number logs in.

#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "me/EditNickViewControlle.h"
#include "me/MeMainViewController.h"
#include "me/editsjhmViewController.h"
#include "me/userCenterViewController.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "standin/Store.h"
#include "tests/support/e2e_fixture.h"

#include <gtest/gtest.h>

using namespace school;

namespace {

using foundation::Value;

class CentreE2E : public school::test::E2ETest {
protected:
    std::shared_ptr<ui::NavigationController> meStack() { return mainTabBar()->mainNav(5); }
    // The "me" tab's first row: the personal centre.
    std::shared_ptr<userCenterViewController> openCentre() {
        auto tabs = mainTabBar();
        if (!tabs) return nullptr;
        tabs->setSelectedIndex(4);
        driver->settle();
        auto me = std::dynamic_pointer_cast<MeMainViewController>(meStack()->viewControllers().front());
        if (!me || !driver->tap(me->funcList()->cellForRowAtIndexPath({1, 0}))) return nullptr;
        driver->advance(0.4);
        auto centre = std::dynamic_pointer_cast<userCenterViewController>(meStack()->topViewController());
        // The person record's answer.
        loop.runUntil([] { return HttpManager::shared()->activeTransfers() == 0; }, kWait);
        driver->settle();
        return centre;
    }
    bool tapRow(const std::shared_ptr<userCenterViewController>& centre, int section, int row) {
        const bool tapped = driver->tap(centre->infoList()->cellForRowAtIndexPath({section, row}));
        driver->advance(0.4);
        return tapped;
    }
    std::shared_ptr<ui::AlertView> alert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
    }
    // A POST answered by the stand-in, outside the client's session.
    Value post(const std::string& url, const Value& body, net::HttpOptions options = {}) {
        Value answer;
        bool done = false;
        HttpManager::shared()->postJson(
            url, body,
            [&](const net::HttpResponse& response) {
                answer = response.json;
                done = true;
            },
            options);
        EXPECT_TRUE(loop.runUntil([&] { return done; }, kWait));
        return answer;
    }
    // The change of number from the personal centre: the new number typed and its code asked for
    // and read at the admin interface.
    void askNumberCode(const std::string& phone, std::shared_ptr<editsjhmViewController>& screen,
                       std::string& code) {
        auto centre = openCentre();
        ASSERT_TRUE(centre);
        ASSERT_TRUE(tapRow(centre, 1, 3));
        screen = std::dynamic_pointer_cast<editsjhmViewController>(meStack()->topViewController());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(driver->tap(screen->phoneNumTF()));
        ASSERT_TRUE(driver->type(phone));
        ASSERT_TRUE(driver->tap(screen->smsCodeBtn()));
        driver->advance(editsjhmViewController::kCheckDelay);
        ASSERT_TRUE(loop.runUntil([&] { return !(code = smsCode(phone)).empty(); }, kWait));
    }
    std::string smsCode(const std::string& phone) {
        net::HttpOptions options;
        options.headers.push_back({"X-Admin-Token", service->adminToken()});
        return post("http://127.0.0.1:" + std::to_string(service->ports().admin) + "/admin/sms",
                    Value::object({{"phone", phone}}), options)["code"]
            .stringValue();
    }
};

TEST_F(CentreE2E, ATeachersNewNicknameShowsOnAFriendsCard) {
    logIn("13800000001", "teach001");
    const std::string teacherUid = user->identity().uid;
    auto centre = openCentre();
    ASSERT_TRUE(centre);
    ASSERT_TRUE(tapRow(centre, 1, 0));
    auto editor = std::dynamic_pointer_cast<EditNickViewControlle>(meStack()->topViewController());
    ASSERT_TRUE(editor);
    editor->textField()->setText("");
    ASSERT_TRUE(driver->tap(editor->textField()));
    ASSERT_TRUE(driver->type("王丽老师"));
    ASSERT_TRUE(driver->tap(editor->confirmBtn()));
    driver->advance(EditTextViewController::kCheckDelay);
    ASSERT_TRUE(loop.runUntil([&] { return meStack()->topViewController() == centre; }, kWait));
    driver->advance(0.4);
    EXPECT_EQ(user->identity().nickname, "王丽老师");
    EXPECT_EQ(centre->infoList()->cellForRowAtIndexPath({1, 0})->detailTextLabel()->text(), "王丽老师");

    // Her friend's card of her reads the person record the service now keeps.
    const auto friendSession = sessionFor("13900000011", "parent11");
    ASSERT_FALSE(friendSession.ssid.empty());
    const Value card = post(AppConfig::securityServer() + "/GetWantUser",
                            Value::object({{"ssid", friendSession.ssid},
                                           {"data", Value::object({{"uid", std::stoll(teacherUid)}})}}));
    EXPECT_EQ(card["data"]["info"]["nick"], Value("王丽老师"));
}

TEST_F(CentreE2E, AnAlbumPictureLandsOnTheFileServerAndShowsAfterANewLogIn) {
    const std::string album = dataDir.path() + "/album";
    ASSERT_TRUE(foundation::FileManager::createDirectories(album));
    auto picture = graphics::Image::create(600, 400, 1.0, graphics::Color::rgb(30, 170, 241));
    ASSERT_TRUE(foundation::FileManager::writeFileAtomically(album + "/IMG_0001.png", *picture->pngData()));
    media::PhotoLibrary::shared().setFolder(album);

    logIn("13900000002", "parent02");
    const std::string before = user->icon();
    auto centre = openCentre();
    ASSERT_TRUE(centre);
    ASSERT_TRUE(tapRow(centre, 0, 0));
    ASSERT_TRUE(driver->pressAlertButton("从相册选择"));
    driver->advance(0.5);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(
        window->rootViewController()->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pickAssetAtIndex(0);
    driver->advance(0.5);
    ASSERT_TRUE(loop.runUntil([&] { return user->icon() != before; }, kWait));
    const std::string key = user->icon();
    const auto stored = service->store().fileByKey(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->location, "head");
    auto bytes = foundation::FileManager::readFile(stored->path);
    ASSERT_TRUE(bytes);
    auto image = graphics::Image::decode(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ((*image)->pixelWidth(), 270);

    // Another phone: nothing of this one's files, the picture comes from the service.
    startClientAfresh();
    logIn("13900000002", "parent02");
    EXPECT_EQ(user->icon(), key) << "the service keeps the new picture for the next log-in";
}

TEST_F(CentreE2E, ANewNumberProvedByItsCodeBecomesTheOnlyAccount) {
    logIn("13900000002", "parent02");
    std::shared_ptr<editsjhmViewController> screen;
    std::string code;
    ASSERT_NO_FATAL_FAILURE(askNumberCode("13955556666", screen, code));
    ASSERT_TRUE(driver->tap(screen->authcodeTF()));
    ASSERT_TRUE(driver->type(code));
    ASSERT_TRUE(driver->tap(screen->confirmBtn()));
    driver->advance(editsjhmViewController::kCheckDelay);
    driver->advance(editsjhmViewController::kSendDelay);
    ASSERT_TRUE(loop.runUntil([&] { return alert() && alert()->title() == "更换成功"; }, kWait));
    EXPECT_EQ(user->identity().sjhm, "13955556666");
    EXPECT_FALSE(anyLogContains(code)) << "the code stays out of the log";
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    ASSERT_TRUE(
        loop.runUntil([&] { return nav->topViewController() == login && user->ssid().empty(); }, kWait));
    driver->advance(3);

    const Value refused =
        post(AppConfig::securityServer() + "/login",
             Value::object({{"account", "13900000002"}, {"password", crypto::md5Hex("parent02")}}));
    EXPECT_EQ(refused["state"], Value(10)) << "the old number no longer logs in";
    logIn("13955556666", "parent02");
    EXPECT_EQ(user->identity().sjhm, "13955556666");
}

// Wrong codes for a new number are refused with the screen's alert, the screen stays with what was
// typed; the fifth kills the code and locks the user, so that the right one fails too, and the
// number stays the old one. A new code within the minute is not sent.
TEST_F(CentreE2E, GuessedNumberCodesAreRefusedAndTheTypedFieldsStay) {
    logIn("13900000002", "parent02");
    const std::string phone = "13955556666";
    std::shared_ptr<editsjhmViewController> screen;
    std::string code;
    ASSERT_NO_FATAL_FAILURE(askNumberCode(phone, screen, code));
    const std::string wrong = code == "000000" ? "111111" : "000000";
    auto confirm = [&](const std::string& typed) {
        screen->authcodeTF()->setText("");
        EXPECT_TRUE(driver->tap(screen->authcodeTF()));
        EXPECT_TRUE(driver->type(typed));
        EXPECT_TRUE(driver->tap(screen->confirmBtn()));
        driver->advance(editsjhmViewController::kCheckDelay);
        driver->advance(editsjhmViewController::kSendDelay);
        EXPECT_TRUE(loop.runUntil([&] { return alert() != nullptr; }, kWait));
        const std::string shown = alert() ? alert()->title() + "|" + alert()->message() : std::string();
        EXPECT_TRUE(driver->pressAlertButton("确定"));
        driver->advance(0.5);
        EXPECT_EQ(meStack()->topViewController(), screen);
        EXPECT_EQ(screen->phoneNumTF()->text(), phone);
        EXPECT_EQ(screen->authcodeTF()->text(), typed);
        return shown;
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(confirm(wrong), "更换失败|本次操作失败，请重试") << i;
    EXPECT_EQ(confirm(code), "更换失败|本次操作失败，请重试") << "the right code, too late";
    EXPECT_EQ(user->identity().sjhm, "13900000002");

    driver->advance(61); // the countdown has run out; the stand-in's minute has not
    ASSERT_TRUE(driver->tap(screen->smsCodeBtn()));
    driver->advance(editsjhmViewController::kCheckDelay);
    ASSERT_TRUE(loop.runUntil([&] { return alert() != nullptr; }, kWait));
    EXPECT_EQ(alert()->title(), "温馨提示");
    EXPECT_EQ(alert()->message(), "短信验证码发送失败，请重试");
}

} // namespace
