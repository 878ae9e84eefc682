// The conversation list's row: which count label shows, the user-type badges and the
// failure look, decided afresh in each layout pass of a reused cell.

#include "chat/chatTableViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/chat_fixture.h"

using namespace school;

namespace chat_test {
namespace {

class RowCell : public ChatTest {
protected:
    // Adding the cell to a window lets its layout pass run.
    RowCell() {
        window->addSubview(cell);
        driver->settle();
    }
    void layOut() {
        // Marking the cell first forces a fresh layout pass on every call, because the cell
        // decides what to show during layout.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }
    // The index of the one count label shown, -1 for none, -2 for several.
    int shownCount() const {
        const std::shared_ptr<ui::Label> labels[] = {cell->msgCountLabel, cell->msgCountLabel01,
                                                     cell->msgCountLabel02};
        int shown = -1;
        for (int i = 0; i < 3; ++i) {
            if (labels[i]->isHidden()) continue;
            // A second visible label sets -2, and later ones keep it at -2.
            shown = shown == -1 ? i : -2;
        }
        return shown;
    }
    // Text and x position of every subview tagged as a badge, in subview order.
    std::vector<std::pair<std::string, double>> badges() const {
        std::vector<std::pair<std::string, double>> out;
        for (const auto& view : cell->contentView()->subviews())
            if (view->tag() == chatTableViewCell::kBadgeTag)
                out.emplace_back(std::static_pointer_cast<ui::Label>(view)->text(), view->frame().x());
        return out;
    }

    std::shared_ptr<chatTableViewCell> cell = std::make_shared<chatTableViewCell>();
};

TEST_F(RowCell, EachCountInItsLabel) {
    const struct {
        const char* text;
        int shown;
        const char* shownText;
    } cases[] = {
        {"(null)", -1, ""}, {"0", -1, ""},   {"1", 0, "1"},     {"9", 0, "9"},
        {"10", 1, "10"},    {"99", 1, "99"}, {"100", 2, "99+"}, {"1250", 2, "99+"},
    };
    for (const auto& c : cases) {
        cell->msgCountLabel->setText(c.text);
        layOut();
        EXPECT_EQ(shownCount(), c.shown) << c.text;
        const std::shared_ptr<ui::Label> labels[] = {cell->msgCountLabel, cell->msgCountLabel01,
                                                     cell->msgCountLabel02};
        if (c.shown >= 0) {
            EXPECT_EQ(labels[c.shown]->text(), c.shownText) << c.text;
        }
    }
    EXPECT_EQ(cell->msgCountLabel->backgroundColor(), ui::Color::red());
    EXPECT_EQ(cell->msgCountLabel02->cornerRadius(), 7.5);

    // A count that is no count leaves the labels as the last row left them.
    cell->msgCountLabel->setText("12");
    layOut();
    // After "12" put label 1 up, negative, non-numeric and empty counts leave it as it is.
    for (const char* odd : {"-3", "abc", ""}) {
        cell->msgCountLabel->setText(odd);
        layOut();
        EXPECT_EQ(shownCount(), 1) << odd;
    }
}

TEST_F(RowCell, OneBadgePerUserTypeBitFromTheRight) {
    using Badges = std::vector<std::pair<std::string, double>>;
    const struct {
        std::optional<std::string> typeStr;
        Badges expected;
    } cases[] = {
        {"7", {{"家", 296}, {"教", 276}, {"学", 256}}},
        {"6", {{"教", 296}, {"学", 276}}},
        {"1", {{"家", 296}}},
        // A cell that showed three badges is reused for a student.
        {"4", {{"学", 296}}},
        {std::nullopt, {}},
        {"0", {}},
    };
    for (const auto& c : cases) {
        cell->typeStr = c.typeStr;
        layOut();
        EXPECT_EQ(badges(), c.expected) << c.typeStr.value_or("nil");
    }
    // Type 3 gives two badges. Each is 15x15 at y 36 with white text; 家 has a green background,
    // any other badge blue.
    cell->typeStr = "3";
    layOut();
    for (const auto& view : cell->contentView()->subviews()) {
        if (view->tag() != chatTableViewCell::kBadgeTag) continue;
        EXPECT_EQ(view->frame().y(), 36);
        EXPECT_EQ(view->frame().size, (ui::Size{15, 15}));
        const auto label = std::static_pointer_cast<ui::Label>(view);
        EXPECT_EQ(label->textColor(), ui::Color::white());
        EXPECT_EQ(view->backgroundColor(),
                  label->text() == "家" ? ui::Color::rgb(128, 194, 105) : ui::Color::rgb(0, 160, 233));
    }
}

TEST_F(RowCell, AFailedLastMessageShowsTheMarkAndGreyText) {
    cell->msgLabel->setText("明天见");
    // Status "2" swaps the message label for the failure label and picture, keeping the text in
    // grey 119/255.
    cell->statue = "2";
    layOut();
    EXPECT_TRUE(cell->msgLabel->isHidden());
    EXPECT_FALSE(cell->faileLabel->isHidden());
    EXPECT_FALSE(cell->faileImg->isHidden());
    EXPECT_EQ(cell->faileLabel->text(), "明天见");
    EXPECT_EQ(cell->faileLabel->textColor(), ui::Color::white(119.0 / 255));
    ASSERT_TRUE(cell->faileImg->image());
    EXPECT_EQ(cell->faileImg->image()->name(), chatTableViewCell::kFailurePicture);

    // Status "1" brings the plain label back and hides both failure views.
    cell->statue = "1";
    layOut();
    EXPECT_FALSE(cell->msgLabel->isHidden());
    EXPECT_TRUE(cell->faileLabel->isHidden());
    EXPECT_TRUE(cell->faileImg->isHidden());
}

} // namespace
} // namespace chat_test
