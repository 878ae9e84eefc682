#pragma once

#include "circle/ILRegularExpressionManager.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/RichTextLayout.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graphics {
class Image;
}
namespace ui {
class GestureRecognizer;
}

namespace school {

// What a rich text view reports to its owner.
class WFCoretextDelegate {
public:
    virtual ~WFCoretextDelegate() = default;
    // A tap on a clickable range (its text), or on the whole text ("").
    virtual void clickWFCoretext(const std::string& clickString, long replyIndex) = 0;
    // The copy menu's item: the raw text with -1 for a post text or praise line, "" with
    // the comment's index for a comment line.
    virtual void longClickWFCoretext(const std::string& clickString, long replyIndex) = 0;
};

// Who opens a person when a name is tapped.
class DetailViewControllerDelegate {
public:
    virtual ~DetailViewControllerDelegate() = default;
    virtual void changeGoToPersonWithUid(const std::string& uid) = 0;
};

// The view of every rich text of the circle: a post's text, its praise line, each comment
// line. It lays the shown text out with graphics::RichTextLayout (emoticons as 19-point
// placeholders, lines 24 apart, the first baseline at 15), colours the clickable ranges and
// answers taps and long presses. With drawing off it is the measuring instrument of the
// post layout data, so what is measured is what is drawn.
//
// Configure it in this order (colours and ranges are applied while the text is set):
// delegates, attributed data, text colour, fold, draw, reply index and uid or praisers' ids
// and canClickAll, then setOldString(). Main thread only; delegates are held weakly.
class WFTextView : public ui::View, public ui::EditActions {
public:
    static constexpr int kHighlightTag = 10102;
    static constexpr double kHighlightSeconds = 0.3;
    static constexpr std::size_t kFoldLines = 4;
    static constexpr double kLinePitch = 24;
    static constexpr double kFirstBaseline = 15;
    static constexpr double kFontSize = 14;
    static constexpr const char* kCopyTitle = "复制";
    static constexpr const char* kCopyAction = "longClickAllContext";
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(PTRDIFF_MAX);

    // The frame's width is the width the text is laid out at.
    static std::shared_ptr<WFTextView> initWithFrame(const ui::Rect& frame);
    explicit WFTextView(const ui::Rect& frame);
    ~WFTextView() override;

    void setDelegate(std::weak_ptr<WFCoretextDelegate> delegate) { m_delegate = std::move(delegate); }
    void setDetailDelegate(std::weak_ptr<DetailViewControllerDelegate> delegate) {
        m_detailDelegate = std::move(delegate);
    }
    const MatchedItems& attributedData() const { return m_attributedData; }
    void setAttributedData(MatchedItems items) { m_attributedData = std::move(items); }
    // Absent: the default colour of clickable ranges, which the text then keeps.
    const std::optional<ui::Color>& textColor() const { return m_textColor; }
    void setTextColor(std::optional<ui::Color> color) { m_textColor = color; }
    bool isFold() const { return m_isFold; }
    void setIsFold(bool fold) { m_isFold = fold; }
    bool isDraw() const { return m_isDraw; }
    void setIsDraw(bool draw) { m_isDraw = draw; }
    bool canClickAll() const { return m_canClickAll; }
    void setCanClickAll(bool on) { m_canClickAll = on; }
    long replyIndex() const { return m_replyIndex; }
    void setReplyIndex(long index) { m_replyIndex = index; }
    const std::optional<std::string>& replyUid() const { return m_replyUid; }
    void setReplyUid(std::optional<std::string> uid) { m_replyUid = std::move(uid); }
    // A praise line's: the praisers' ids, one per clickable range, in the same order.
    const std::optional<std::vector<std::string>>& favourUidArr() const { return m_favourUidArr; }
    void setFavourUidArr(std::optional<std::vector<std::string>> ids) { m_favourUidArr = std::move(ids); }

    // The raw text (with its tokens) and the shown one (each token one blank).
    void setOldString(std::string oldString, std::string newString);
    const std::string& oldString() const { return m_oldString; }
    const std::string& newString() const { return m_newString; }
    void cookEmotionString();
    const std::vector<std::string>& emotionNames() const { return m_emotionNames; }
    static std::shared_ptr<graphics::Image> getEmotionForKey(std::string_view name);

    // 24 a line at the view's width, at most four lines while folded; 0 for no text.
    float getTextHeight() const;
    int getTextLines() const;
    // What a measuring view (drawing off) of that width would answer for a text made ready
    // by the emoticon recipe, without making the view: the same layout, the same numbers.
    struct Measure {
        int lines = 0;
        float height = 0;
    };
    static Measure measure(const EmotionText& text, double width, bool fold);
    // The first character after the fourth line as drawn (0 for a text of fewer lines, or
    // one that is not drawn).
    std::size_t limitCharIndex() const;

    // Hit testing and its reaction: kind 1 a tap, 2 the start of a long press.
    void manageGesture(ui::GestureRecognizer& gesture, int gestureType);
    // The user id of the clickable range at the index (its end counted), reporting the
    // range's text to the delegate; nothing when no range holds the index.
    std::optional<std::string> judgeIndexInSelectedRange(std::size_t index,
                                                         const graphics::RichTextLine& line);
    // The rectangles a range covers, one per line it touches.
    std::vector<ui::Rect> getSelectedCGRectWithClickRange(TextRange range) const;
    static TextRange rangeIntersection(TextRange first, TextRange second);
    void drawViewFromRects(const std::vector<ui::Rect>& rects, const std::string& clicked);
    const std::vector<std::shared_ptr<ui::View>>& selectionsViews() const { return m_selectionsViews; }
    void clickAllContext();
    void longClickAllContext();
    void removeLongClickArea();

    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(ui::EditAction) const override { return false; }
    bool canPerformAction(std::string_view action) const override { return action == kCopyAction; }
    void performAction(std::string_view action) override;

    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "WFTextView"; }
    std::vector<std::string> texts() const override;

private:
    static graphics::RichTextLayout layoutFor(std::string shown, const std::vector<TextRange>& placeholders);
    static float heightFor(std::size_t lines, bool fold);
    void tapMyself(ui::GestureRecognizer& gesture);
    void longPressMyself(ui::GestureRecognizer& gesture);
    const std::vector<graphics::RichTextLine>& lines() const;
    void addHighlight(double width);

    std::string m_oldString;
    std::string m_newString;
    std::vector<std::shared_ptr<ui::View>> m_selectionsViews;
    graphics::RichTextLayout m_layout;
    bool m_hasLayout = false;
    std::vector<graphics::RichTextColorRange> m_colorRanges;
    std::vector<std::string> m_emotionNames;
    MatchedItems m_attributedData;
    std::weak_ptr<WFCoretextDelegate> m_delegate;
    std::weak_ptr<DetailViewControllerDelegate> m_detailDelegate;
    bool m_isDraw = false;
    bool m_isFold = true;
    bool m_canClickAll = true;
    long m_replyIndex = -1;
    std::optional<std::vector<std::string>> m_favourUidArr;
    std::optional<std::string> m_replyUid;
    std::optional<ui::Color> m_textColor;
    std::vector<core::TimerHandle> m_highlightTimers;
};

} // namespace school
