// The picker: one wheel of rows, the selected one in the middle band, rows reused as the
// wheel turns, and the delegate told when a person (not the program) changes the row.

#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/test/Driver.h"
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {

struct Words : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::string> words;
    std::optional<double> height;
    bool ownViews = false;
    int made = 0;
    int reused = 0;
    std::vector<int> selected;

    int numberOfRowsInComponent(PickerView&, int) override { return static_cast<int>(words.size()); }
    std::optional<double> rowHeightForComponent(PickerView&, int) override { return height; }
    std::optional<std::string> titleForRow(PickerView&, int row, int) override { return words[row]; }
    std::shared_ptr<View> viewForRow(PickerView&, int row, int, std::shared_ptr<View> reusing) override {
        if (!ownViews) return nullptr;
        auto label = std::dynamic_pointer_cast<Label>(reusing);
        if (label) {
            ++reused;
        } else {
            label = std::make_shared<Label>();
            ++made;
        }
        label->setText(words[row]);
        return label;
    }
    void didSelectRow(PickerView&, int row, int) override { selected.push_back(row); }
};

struct PickerTest : UiTest {
    std::shared_ptr<Words> words = std::make_shared<Words>();
    std::shared_ptr<PickerView> picker = PickerView::create({0, 100, 320, 200});
    test::Driver driver{window};

    PickerTest() {
        words->words = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
        words->height = 35;
        window->addSubview(picker);
    }
    void attach() {
        picker->setDelegate(words);
        picker->setDataSource(words);
    }
    std::string inBand() {
        auto row = picker->viewForRow(picker->selectedRowInComponent(0), 0);
        auto label = std::dynamic_pointer_cast<Label>(row);
        return label ? label->text() : "";
    }
};

TEST_F(PickerTest, TheSelectedRowStandsInTheBandWithItsNeighboursAroundIt) {
    attach();
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 10);
    EXPECT_EQ(picker->rowHeight(), 35);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(inBand(), "一");
    EXPECT_EQ(picker->viewForRow(0, 0)->frame(), (Rect{0, 82.5, 320, 35}));
    // 200 points show the band and three rows below it, the third in part.
    EXPECT_TRUE(picker->viewForRow(3, 0));
    EXPECT_FALSE(picker->viewForRow(4, 0));

    picker->selectRow(5, 0, true);
    EXPECT_EQ(inBand(), "六");
    EXPECT_EQ(picker->viewForRow(4, 0)->frame(), (Rect{0, 47.5, 320, 35}));
    EXPECT_FALSE(picker->viewForRow(1, 0));
    EXPECT_TRUE(words->selected.empty()) << "selectRow tells nobody";

    // Without a height of the delegate's, the default.
    words->height.reset();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->rowHeight(), PickerView::kDefaultRowHeight);
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
}

TEST_F(PickerTest, ATapOrADragSelectsARowAndTellsTheDelegateOfAChange) {
    attach();
    // A tap on a row below the band turns it in.
    ASSERT_TRUE(driver.tap(picker->viewForRow(2, 0)));
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(inBand(), "三");
    // A tap on the band's own row changes nothing.
    ASSERT_TRUE(driver.tap(picker->viewForRow(2, 0)));
    EXPECT_EQ(words->selected, std::vector<int>{2});

    // A drag up by three rows turns the wheel on by three.
    ASSERT_TRUE(driver.pan(picker, {0, -3 * 35}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
    // The wheel stops at its ends.
    ASSERT_TRUE(driver.pan(picker, {0, 20 * 35}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(words->selected, (std::vector<int>{2, 5, 0}));
    EXPECT_EQ(inBand(), "一");
}

TEST_F(PickerTest, RowsThatLeaveTheWheelAreOfferedAgain) {
    words->ownViews = true;
    attach();
    const int first = words->made;
    EXPECT_EQ(first, 4);
    for (int row = 1; row < 10; ++row)
        picker->selectRow(row, 0, false);
    EXPECT_LE(words->made, 7) << "never more views than rows in sight";
    EXPECT_GT(words->reused, 0);
    EXPECT_EQ(inBand(), "十");
    // No more rows: nothing selected, nothing shown.
    words->words.clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
    EXPECT_TRUE(picker->subviews().empty());
}

} // namespace
