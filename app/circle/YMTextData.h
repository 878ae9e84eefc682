#pragma once

#include "circle/ILRegularExpressionManager.h"
#include "circle/SharedList.h"
#include "circle/WFMessageBody.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace school {

// The layout data of one post on screen: the post text, the praise line and each comment line
// in their shown forms (each emoticon token one blank), their clickable ranges (numbers, then
// links, then names), the fold state of the post text and the heights the post views lay
// the post out with, measured by the rich text view's own layout (WFTextView::measure), so
// that what is measured is what is drawn. Main thread only.
//
// Made with create(), given its post with setMessageBody(), then measured with the height
// operations the caller needs; the caller stores the heights. The comment lists are
// appended to by calculateReplyHeightWithWidth(): a caller measuring the comments again
// clears completionReplySource and attributedDataReply first.
class YMTextData {
public:
    enum TextKind : std::uint64_t { PostText = 0, PraiseLine = 1, CommentLine = 2 };

    static std::shared_ptr<YMTextData> create() { return std::make_shared<YMTextData>(); }

    void setMessageBody(WFMessageBody body);
    WFMessageBody& messageBody() { return m_messageBody; }
    const WFMessageBody& messageBody() const { return m_messageBody; }

    // For each comment, the range texts of the names in its line, taken on the names' shown
    // forms so that they lie inside the shown line.
    static std::vector<std::vector<std::string>> findAttrWith(const std::vector<WFReplyBody>& replies);

    // The post text's height at a screen width: all lines when unfolded, else at most four.
    float calculateShuoshuoHeightWithWidth(float width, bool unfold);
    float calculateFavourHeightWithWidth(float width);
    // The comment block: each line's height and 5 after it.
    float calculateReplyHeightWithWidth(float width);
    void calculateShowImageHeight();
    void matchString(const std::string& shown, std::uint64_t kind);

    // Scratch values of the matching steps.
    std::uint64_t typeview = PostText;
    std::int32_t tempInt = 0;

    bool hasFavour = false;
    // The post text folded to four lines; again after every setMessageBody().
    bool foldOrNot = true;
    // Set by every post-text measure; until then the post views keep 30 points under the text.
    bool islessLimit = false;
    float replyHeight = 0;
    float shuoshuoHeight = 0;
    float unFoldShuoHeight = 0;
    float favourHeight = 0;
    float showImageHeight = 0;

    SharedList<WFReplyBody> replyDataSource; // the post's own comment list
    std::vector<std::string> completionReplySource;
    std::vector<MatchedItems> attributedDataReply;
    MatchedItems attributedDataShuoshuo;
    MatchedItems attributedDataFavour;
    // The post's pictures; null when it has none (once the grid has been measured).
    SharedList<PostImage> showImageArray;
    // The praisers with a name, and their ids one for one: what the praise line shows and
    // what its names open (null while the post gives no praise list).
    SharedList<std::string> favourArray;
    std::vector<std::string> favourUidArray;
    std::vector<std::vector<std::string>> defineAttrData;
    std::string showShuoShuo;
    std::string completionShuoshuo;
    std::string showFavour;
    std::string completionFavour;

    // Widths of the measuring views at a screen width w (W the main screen's).
    static double postTextWidth(double w);
    static double praiseLineWidth(double w);
    static double commentLineWidth(double w);
    // "%@:%@", or "%@回复%@:%@" for an answer.
    static std::string commentLine(const WFReplyBody& reply);

private:
    WFMessageBody m_messageBody;
};

} // namespace school
