#pragma once

// A conversation window in the chat stack of the main screen's shape, for a logged-in session
// whose long connection is the fake socket (through the real socket delegate, so answers are
// frames of the wire) and whose HTTP is the fake transport; the message home pulls and
// announces arrivals as in the program. The wall clock is fixed (setNow), on the manual run
// loop's clock for the 15.0 s waits.

#include "chat/ChartCell.h"
#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "chat/ChatWindowViewController.h"
#include "chat/KeyBordVIew.h"
#include "chat/PendingChatMessages.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/test/Driver.h"
#include "tests/app/home/home_fixture.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace chat_window_test {

using foundation::Value;
using home_test::Outbound;
using school::ChatWindowViewController;

// 2016-05-01 08:00:00 in Asia/Shanghai.
inline foundation::Date at(int secondsAfterEight) {
    return foundation::Date(std::chrono::seconds(1462060800 + secondsAfterEight));
}

class ChatWindowFixture : public home_test::HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        prepareSession();
        start();
        tabs->setSelectedIndex(1);
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
        takeWritten();
    }
    void TearDown() override {
        driver.reset();
        HomeFixture::TearDown();
    }

    void prepareSession() {
        user->identity().xm = "王丽";
        // Two emoticons whose texts are one and two UTF-16 units long.
        user->emojiDic = Value::object({{"[微笑]", "\U0001F60A"}, {"[爱心]", "\u2764"}});
        setNow(0);
    }

    // A new start of the program on the same files, back in the chat stack.
    void restartProgram() {
        driver.reset();
        restartApp();
        prepareSession();
        start();
        tabs->setSelectedIndex(1);
        driver = std::make_unique<ui::test::Driver>(window);
        driver->settle();
        takeWritten();
    }

    void setNow(int secondsAfterEight) { foundation::setCurrentDateForTesting(at(secondsAfterEight)); }

    std::shared_ptr<ui::NavigationController> chatStack() {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
    }

    // Opens the conversation as its openers do: made, titled and pushed on the chat stack.
    std::shared_ptr<ChatWindowViewController> open(const std::string& destId,
                                                   const std::string& destType = "0") {
        auto chat = ChatWindowViewController::initWithID(destId, destType);
        chat->setTitle("会话");
        chat->deleteRow = destId;
        chat->setHidesBottomBarWhenPushed(true);
        chatStack()->pushViewController(chat, false);
        driver->settle();
        return chat;
    }
    void leave() {
        chatStack()->popViewController(false);
        driver->settle();
    }

    std::shared_ptr<school::KeyBordVIew> bar() { return school::KeyBordVIew::customKeyboard(); }

    // Types into the input bar and taps "发送", as a person does.
    void sendText(const std::string& text) {
        ASSERT_TRUE(driver->tap(bar()->mTextView));
        ASSERT_TRUE(driver->paste(text));
        ASSERT_TRUE(driver->tap(bar()->mTalkBtn));
        driver->settle();
    }

    // The chat requests written since the last look, opened.
    std::vector<Outbound> chatWrites() {
        std::vector<Outbound> out;
        for (auto& o : takeWritten())
            if (o.code() == 200) out.push_back(o);
        return out;
    }

    void acknowledge(const std::string& hash, std::int64_t msgId,
                     const std::string& sendTime = "2016-05-01 08:00:05") {
        answer(200, Value(-1), Value::object({{"hash", hash}, {"msgId", msgId}, {"sendTime", sendTime}}));
        driver->settle();
    }

    std::vector<Value> rowsWith(std::int64_t conversation) {
        return rows("SELECT * FROM Msg WHERE with=? ORDER BY rowid", {Value(conversation)});
    }
    std::size_t pendingWithHash(const std::string& hash) {
        std::size_t n = 0;
        for (const auto& e : school::PendingChatMessages::shared()->msgIdArr())
            if (e.hashStr == hash) ++n;
        return n;
    }

    // The cell that shows the row, laid out.
    std::shared_ptr<school::ChartCell> cellAt(ChatWindowViewController& chat, int row) {
        chat.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<school::ChartCell>(
            chat.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }

    std::string alertTitle() {
        if (!driver->hasAlert()) return {};
        auto panel = ui::AlertPanel::frontmost(*window);
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(panel);
        return alert ? alert->title() : "(sheet)";
    }

    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace chat_window_test
