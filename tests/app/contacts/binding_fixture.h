#pragma once

// A signed-in parent with the per-user name files, the "me" stack (tab 4 of a tab bar, a
// plain root standing for the "me" tab's) on the key window, the manual clock and the fake
// security server answering per path; a path without an answer fails in transport.

#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/Toast.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/Camera.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace binding_test {

using foundation::Value;
using namespace school;

constexpr const char* kParent = "2001";
constexpr const char* kSsid = "ssid-of-the-parent";

inline Value student(Value uid, const char* xm, const char* icon = "icon-s") {
    return Value::object(
        {{"uid", std::move(uid)}, {"xm", xm}, {"icon", icon}, {"xjh", "x1"}, {"relation", "爸爸"}});
}

inline Value studentList(std::vector<Value> records) {
    return Value::object(
        {{"err", 0}, {"info", Value::object({{"list", Value(foundation::Array(std::move(records)))}})}});
}

class BindingFixture : public school::test::AppTest {
protected:
    BindingFixture() {
        user = Util::getCurrentUserInfo();
        user->identity().uid = kParent;
        user->identity().utype = Value(1);
        user->setSsid(kSsid);
        user->connection().networkStatus = 2;
        UserDatabase files(user);
        EXPECT_TRUE(files.dataBase());
        files.createDBTable();
        files.loadUidXmInfoDic();
        files.loadUidNickInfoDic();
        user->paths().chatPersonIconPath = dataDir.file("icon_uid.plist");

        http->setResponder([this](const net::FakeHttpTransport::Request& request) {
            const auto answer = answers.find(request.path());
            if (answer == answers.end() || answer->second.isNothing())
                return net::FakeHttpTransport::transportFailure();
            return net::FakeHttpTransport::json(answer->second);
        });

        stack = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers(
            {std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>(),
             std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>(), stack});
        tabs->setSelectedIndex(4);
        window = std::make_shared<ui::Window>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
    }
    ~BindingFixture() override {
        driver.reset();
        window->setRootViewController(nullptr);
    }

    // Pushed as the opener does: the bottom bar hidden, animated.
    template <class T> std::shared_ptr<T> open(std::shared_ptr<T> screen) {
        screen->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(screen, true);
        settle();
        return screen;
    }
    // Answers waiting on the loop come in, and animations end.
    void settle() { driver->advance(0.5); }

    // Records the names posted from now on, in order.
    void recordNotifications(const std::vector<std::string>& names) {
        for (const auto& name : names)
            foundation::NotificationCenter::defaultCenter().addObserver(
                observerToken, name,
                [this, name](const foundation::Notification&) { posted.push_back(name); });
    }

    std::shared_ptr<ui::AlertView> frontAlert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
    }
    // Title and message of the alert that shows, "" when none does.
    std::string alertText() const {
        auto alert = frontAlert();
        return alert ? alert->title() + "|" + alert->message() : std::string();
    }
    void dismissAlert() {
        if (auto alert = frontAlert()) alert->pressButtonAtIndex(0);
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (const auto& t : Toast::toastsOn(*window))
            out.push_back(t->message());
        return out;
    }
    Value readPlist(const std::string& path) {
        auto value = foundation::PropertyList::readFile(path);
        return value ? value.value() : Value();
    }
    const Value& regInfo() { return Util::getRegData()->regInfo; }

    std::shared_ptr<UserData> user;
    // The answer of each path ("/v2/get_stu_info"); nothing: a transport failure.
    std::map<std::string, Value> answers;
    std::shared_ptr<int> observerToken = std::make_shared<int>(0);
    std::vector<std::string> posted;
    std::shared_ptr<ui::NavigationController> stack;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace binding_test
