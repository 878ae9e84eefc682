#include "home/FDEtailViewController.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/TextView.h"
#include "tests/app/home/home_screen_fixture.h"

#include <limits>

namespace home_test {
namespace {

using school::FDEtailViewController;

class NoticeDetailTest : public HomeScreenFixture {
protected:
    // The detail page of a "common.viewText" notice, opened from the home as a person does.
    std::shared_ptr<FDEtailViewController> openDetail(const Value& data,
                                                      const Value& icon = Value("icon-key")) {
        Value dict = noticeDict(
            ++m_id, 2, "2016-05-01 08:30:00",
            Value::object({{"open", Value::object({{"ui", "common.viewText"}, {"data", data}})}}), 2);
        dict.set("icon", icon);
        exec("DELETE FROM NewMenu", {});
        storeNotice(dict);
        if (!home)
            showHome(2);
        else
            home->loadDataFromDB();
        EXPECT_TRUE(tapRow(*home->tabelView(), 2, 0));
        driver->advance(0.5);
        return std::dynamic_pointer_cast<FDEtailViewController>(top());
    }
    void back() {
        homeNav()->popToRootViewController(false);
        settle();
    }

private:
    std::int64_t m_id = 0;
};

TEST_F(NoticeDetailTest, TheHeadingGrowsWithItsTextAndTheContentReachesPastTheFoot) {
    const std::string longSubject(40, 'W');
    const struct {
        std::string subject;
        std::string content;
    } cases[] = {{"停课通知", "明天停课。"}, {longSubject, std::string(2000, 'x')}};
    std::vector<double> headings;
    for (const auto& c : cases) {
        auto detail = openDetail(
            Value::object({{"title", "学校通知"}, {"subject", c.subject}, {"content", c.content}}));
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->title(), "学校通知");
        EXPECT_EQ(detail->titleLb->text(), c.subject);
        EXPECT_EQ(detail->contentTextView->text(), c.content);
        EXPECT_FALSE(detail->contentTextView->isEditable());
        EXPECT_EQ(detail->timeLb->text(), "2016-05-01 08:30:00") << "as stored";
        const double expected = graphics::TextLayout::boundingSize(c.subject, ui::Font::systemFont(18),
                                                                   {300, std::numeric_limits<float>::max()})
                                    .height;
        EXPECT_DOUBLE_EQ(detail->titleHeight(), expected);
        EXPECT_DOUBLE_EQ(detail->titleLb->frame().height(), expected);
        const ui::Rect time = detail->timeLb->frame();
        EXPECT_DOUBLE_EQ(detail->contentTextView->frame().height(), 568 - time.y() - time.height() + 20);
        EXPECT_GE(detail->contentTextView->frame().y(), detail->titleLb->frame().maxY());
        headings.push_back(detail->titleHeight());
        back();
    }
    EXPECT_GT(headings[1], 2 * headings[0]) << "the long subject takes several lines";
}

TEST_F(NoticeDetailTest, MissingTextsShowEmptyAndAMissingIconThePlaceholder) {
    auto detail = openDetail(Value::object({}), Value(nullptr));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), "");
    EXPECT_EQ(detail->titleLb->text(), "");
    EXPECT_EQ(detail->contentTextView->text(), "");
    EXPECT_EQ(detail->headImage->image()->name(), FirstPageTableViewCell::kPlaceholder);
}

TEST_F(NoticeDetailTest, ARowShowsItsMarkOnlyWhenUnreadAndItsTimeAgo) {
    const struct {
        Value mark; // nothing: no entry
        bool shown;
        const char* time;
        const char* ago;
    } cases[] = {
        {Value(1), true, "2016-05-02 11:59:30", "刚刚"},
        {Value(0), false, "2016-05-02 09:00:00", "3小时前"},
        {Value(), false, "2016-05-01 10:00:00", "昨天"},
        {Value("1"), true, "garbled", ""},
    };
    showHome(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        user->unread().uRdHnt = Value(foundation::Dictionary{});
        if (!c.mark.isNil()) user->unread().uRdHnt.set("5", c.mark);
        Value dict = noticeDict(5, 2, c.time);
        dict.set("icon", "");
        auto cell = std::make_shared<FirstPageTableViewCell>("kcell");
        cell->fill(NewMenuDO::initWithDict(dict));
        EXPECT_EQ(!cell->tipImage->isHidden(), c.shown);
        EXPECT_EQ(cell->timeLab->text(), c.ago);
        EXPECT_EQ(cell->headImage->image()->name(), FirstPageTableViewCell::kPlaceholder);
    }
}

} // namespace
} // namespace home_test
