/*
 * Builds the layout data of one post from its message body. setMessageBody() copies the post's
 * text, pictures and comments, and pairs the praisers' names with their ids. Each calculate method
 * then makes the shown form of its text, records that text's clickable ranges through
 * matchString(), and measures it with WFTextView::measure at a width taken from the screen width.
 * The comment loop passes the current comment's index to matchString() in tempInt, and
 * matchString() uses it to pick that comment's name ranges out of defineAttrData, which
 * findAttrWith() built in setMessageBody().
 */
#include "circle/YMTextData.h"

#include "circle/WFTextView.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <set>

namespace school {

namespace {

namespace text = foundation::text;

// matchString() steps one unit past each name, so this separator counts as one UTF-16 unit.
constexpr const char* kPraiseSeparator = "、";
constexpr const char* kAnswered = "回复";
// Side widths scale with the main screen against this width: on a 375-point screen, 10 * 375 / 320
// ≈ 11.7 points.
constexpr double kDesignWidth = 320;
constexpr double kGridPictureSide = 78;

double layoutScreenWidth() {
    return ui::Screen::main().size().width;
}

// The length in UTF-16 units that a name takes in the shown line, with emoticon tokens replaced.
std::size_t shownLength(const std::string& raw) {
    if (raw.find('[') == std::string::npos) return text::utf16Length(raw); // no token to shorten it
    return text::utf16Length(ILRegularExpressionManager::emotionText(raw).shown);
}

// The praise line's one list: the praisers with a name, paired in order with their ids. The
// post's names leave out the praisers without one, while its ids count every praiser; a
// praiser known only without a name is skipped on the ids' side as well.
void pairPraisers(const WFMessageBody& body, std::vector<std::string>& names, std::vector<std::string>& ids) {
    names.clear();
    ids.clear();
    // Without a praise list both outputs stay empty.
    if (!body.posterFavour) return;
    std::set<std::string> named, nameless;
    // The nameless set is only filled when at least one praiser lacks a nick.
    const bool anyNameless =
        body.posterFavourInfo && std::any_of(body.posterFavourInfo->begin(), body.posterFavourInfo->end(),
                                             [](const FavourBody& p) { return p.favourNick.empty(); });
    if (anyNameless)
        for (const auto& praiser : *body.posterFavourInfo)
            (praiser.favourNick.empty() ? nameless : named).insert(praiser.favourUid);
    std::size_t next = 0;
    if (body.favourUidArray)
        for (const auto& uid : *body.favourUidArray) {
            // A uid seen only without a name is skipped and uses no name slot; a uid seen both
            // with and without a name still uses one.
            if (nameless.count(uid) && !named.count(uid)) continue;
            if (next == body.posterFavour->size()) break;
            const std::string& name = (*body.posterFavour)[next++];
            // An empty name uses up its slot but adds nothing. Example: uids [a,b,c], b nameless,
            // names [Ann,Cat] give a→Ann and c→Cat.
            if (name.empty()) continue;
            names.push_back(name);
            ids.push_back(uid);
        }
}

} // namespace

void YMTextData::setMessageBody(WFMessageBody body) {
    m_messageBody = std::move(body);
    showImageArray = m_messageBody.posterPostImage;
    foldOrNot = true;
    showShuoShuo = m_messageBody.posterContent;
    replyDataSource = m_messageBody.posterReplies;
    // One entry per comment, in the same order as the comments; matchString() reads it by index.
    defineAttrData =
        replyDataSource ? findAttrWith(*replyDataSource) : std::vector<std::vector<std::string>>{};
    if (m_messageBody.posterFavour) {
        std::vector<std::string> names;
        pairPraisers(m_messageBody, names, favourUidArray);
        favourArray = makeSharedList(std::move(names));
    } else {
        favourArray.reset();
        favourUidArray.clear();
    }
    hasFavour = m_messageBody.isFavour;
}

std::vector<std::vector<std::string>> YMTextData::findAttrWith(const std::vector<WFReplyBody>& replies) {
    std::vector<std::vector<std::string>> all;
    all.reserve(replies.size());
    for (const auto& reply : replies) {
        std::vector<std::string> ranges;
        const std::size_t user = shownLength(reply.replyUser);
        ranges.push_back(text::stringFromRange({0, user}));
        if (!reply.repliedUser.empty())
            ranges.push_back(text::stringFromRange({user + 2, shownLength(reply.repliedUser)}));
        all.push_back(std::move(ranges));
    }
    return all;
}

std::string YMTextData::commentLine(const WFReplyBody& reply) {
    if (reply.repliedUser.empty()) return reply.replyUser + ":" + reply.replyInfo;
    return reply.replyUser + kAnswered + reply.repliedUser + ":" + reply.replyInfo;
}

double YMTextData::postTextWidth(double w) {
    // At w = 320 this gives 245.
    return w - 45 - 30;
}

double YMTextData::praiseLineWidth(double w) {
    // At w = 320 on a 320-point screen this gives 320 - 95 - 10 = 215.
    return w - 45 - 50 - layoutScreenWidth() * 10 / kDesignWidth;
}

double YMTextData::commentLineWidth(double w) {
    return w - 45 - 40 - layoutScreenWidth() * 10 / kDesignWidth;
}

float YMTextData::calculateShuoshuoHeightWithWidth(float width, bool unfold) {
    typeview = PostText;
    const EmotionText shown = ILRegularExpressionManager::emotionText(showShuoShuo);
    completionShuoshuo = shown.shown;
    matchString(completionShuoshuo, PostText);
    // When folded, the measure limits the number of lines.
    const auto measured = WFTextView::measure(shown, postTextWidth(width), !unfold);
    islessLimit = true;
    return measured.height;
}

float YMTextData::calculateFavourHeightWithWidth(float width) {
    typeview = PraiseLine;
    if (!favourArray) return 0;
    showFavour.clear();
    for (std::size_t i = 0; i < favourArray->size(); ++i) {
        // The separator goes before every name except the first.
        if (i) showFavour += kPraiseSeparator;
        showFavour += (*favourArray)[i];
    }
    const EmotionText shown = ILRegularExpressionManager::emotionText(showFavour);
    completionFavour = shown.shown;
    matchString(completionFavour, PraiseLine);
    return WFTextView::measure(shown, praiseLineWidth(width), false).height;
}

float YMTextData::calculateReplyHeightWithWidth(float width) {
    typeview = CommentLine;
    float total = 0;
    if (replyDataSource)
        for (std::size_t i = 0; i < replyDataSource->size(); ++i) {
            // Tells matchString() which name ranges belong to this line.
            tempInt = static_cast<std::int32_t>(i);
            const EmotionText shown =
                ILRegularExpressionManager::emotionText(commentLine((*replyDataSource)[i]));
            completionReplySource.push_back(shown.shown);
            matchString(shown.shown, CommentLine);
            // Every line adds its own height plus 5.
            total += WFTextView::measure(shown, commentLineWidth(width), false).height + 5;
        }
    // The picture grid's height is worked out here as well.
    calculateShowImageHeight();
    return total;
}

void YMTextData::calculateShowImageHeight() {
    if (!showImageArray || showImageArray->empty()) {
        showImageArray.reset();
        return;
    }
    // Rows of three, rounded up: 4 pictures give 3 / 3 + 1 = 2 rows, so on a 320-point screen the
    // height is (78 + 10) * 2 + 8 = 184.
    const auto rows = static_cast<double>((showImageArray->size() - 1) / 3 + 1);
    showImageHeight =
        static_cast<float>((layoutScreenWidth() / kDesignWidth * kGridPictureSide + 10) * rows + 8);
}

void YMTextData::matchString(const std::string& shown, std::uint64_t kind) {
    switch (kind) {
    case PostText: {
        // Phone numbers first, then web links.
        attributedDataShuoshuo = ILRegularExpressionManager::matchMobileLink(shown);
        auto links = ILRegularExpressionManager::matchWebLink(shown);
        attributedDataShuoshuo.insert(attributedDataShuoshuo.end(), links.begin(), links.end());
        break;
    }
    case CommentLine: {
        MatchedItems items = ILRegularExpressionManager::matchMobileLink(shown);
        auto links = ILRegularExpressionManager::matchWebLink(shown);
        items.insert(items.end(), links.begin(), links.end());
        const auto index = static_cast<std::size_t>(tempInt);
        // A comment with no entry in defineAttrData gets only its numbers and links.
        if (index < defineAttrData.size()) {
            // A name's range never reaches past the line, whatever the line became.
            const std::size_t length = text::utf16Length(shown);
            for (const auto& key : defineAttrData[index]) {
                TextRange range = text::rangeFromString(key);
                if (range.location > length) continue;
                range.length = std::min(range.length, length - range.location);
                items.push_back({text::stringFromRange(range), text::substring(shown, range)});
            }
        }
        attributedDataReply.push_back(std::move(items));
        break;
    }
    case PraiseLine: {
        // The ranges are built again on every call, so they follow favourArray.
        attributedDataFavour.clear();
        if (!favourArray) break;
        std::size_t position = 0;
        for (const auto& name : *favourArray) {
            const std::size_t length = text::utf16Length(name);
            attributedDataFavour.push_back({text::stringFromRange({position, length}), name});
            // The extra 1 steps over the separator: ["Ann","Bo"] give {0,3} and {4,2}.
            position += length + 1;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace school
