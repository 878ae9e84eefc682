#pragma once

#include "apps/aboutWebPageViewController.h"
#include "common/widgets/TabBarDots.h"
#include "home/FirstPageTableViewCell.h"
#include "home/NoticeTables.h"
#include "home/SubPageViewController.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/Driver.h"
#include "tests/app/home/home_fixture.h"

#include <functional>
#include <map>

namespace home_test {

using school::FirstPageTableViewCell;
using school::NewMenuDO;
using school::NoticeTables;
using school::showBadgeOnItemIndex;

inline const std::string kWebServer = "http://127.0.0.1:8080";

// A notice as the service sends it.
inline Value noticeDict(std::int64_t id, int category, const std::string& time,
                        const Value& msg = Value::object({}), int operationType = 0,
                        const char* deleteAfterOpen = "0") {
    return Value::object({{"id", id},
                          {"category", category},
                          {"icon", "icon-" + std::to_string(id)},
                          {"deleteAfterOpen", deleteAfterOpen},
                          {"operationType", operationType},
                          {"time", time},
                          {"title", "标题" + std::to_string(id)},
                          {"subTitle", "副标题" + std::to_string(id)},
                          {"msg", msg},
                          {"relateType", 0},
                          {"relateId", 0}});
}

// The message home on its screen, with the service's notice and banner answers played by the
// fake transport. Paths not answered fail in transport (the notices' pictures among them).
class HomeScreenFixture : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        foundation::setCurrentDateForTesting(
            *foundation::parseDate("2016-05-02 12:00:00", "yyyy-MM-dd HH:mm:ss"));
        answers["/v4/all"] = Value::object({{"err", 0}, {"data", Value::array({})}});
        answers["/v2/getAdvertisementPic"] = Value::object({{"err", 1}});
        http->setResponder([this](const net::FakeHttpTransport::Request& r) {
            if (r.path() == "/v4/flush" && flush) return net::FakeHttpTransport::json(flush(r.body));
            const auto it = answers.find(r.path());
            if (it == answers.end()) return net::FakeHttpTransport::transportFailure();
            return net::FakeHttpTransport::json(it->second);
        });
    }
    void TearDown() override {
        driver.reset();
        HomeFixture::TearDown();
    }

    // The home of a user of that type, loaded and shown, its first answers in.
    void showHome(int utype) {
        user->identity().utype = Value(utype);
        start();
        driver = std::make_unique<ui::test::Driver>(window);
        settle();
    }
    void settle() {
        loop.runUntilIdle();
        driver->settle();
    }

    // A notice stored in the home's table, unread or not.
    void storeNotice(const Value& dict, bool unread = false) {
        const NewMenuDO notice = NewMenuDO::initWithDict(dict);
        NoticeTables::insert(NoticeTables::Table::NewMenu, notice);
        if (unread) {
            user->unread().uRdHnt.set(notice.ID.describe(), Value(1));
            NoticeTables::insertUnreadPullMsg(notice.ID.describe(), 1);
        }
    }

    std::shared_ptr<ui::NavigationController> homeNav() { return home->navigationController(); }
    std::shared_ptr<ui::ViewController> top() { return homeNav()->topViewController(); }

    // The row's cell, scrolled into view.
    std::shared_ptr<FirstPageTableViewCell> rowCell(ui::TableView& table, int section, int row) {
        table.scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Top, false);
        driver->settle();
        return std::dynamic_pointer_cast<FirstPageTableViewCell>(table.cellForRowAtIndexPath({section, row}));
    }
    // The titles of a section's rows, as the table shows them.
    std::vector<std::string> titles(ui::TableView& table, int section) {
        std::vector<std::string> out;
        for (int row = 0; row < table.numberOfRowsInSection(section); ++row)
            if (auto cell = rowCell(table, section, row)) out.push_back(cell->primary->text());
        return out;
    }
    bool tapRow(ui::TableView& table, int section, int row) {
        auto cell = rowCell(table, section, row);
        return cell && driver->tap(cell);
    }

    std::map<std::string, Value> answers;
    std::function<Value(const Value& body)> flush;
    std::unique_ptr<ui::test::Driver> driver;
};

} // namespace home_test
