/*
 * Lays out one circle post at full length inside a scroll view. initSelf builds the fixed subviews
 * once. setYMViewWith then fills them from a YMTextData and rebuilds the post text, picture grid,
 * praise line and comment lines, removing the previous set first so it can be called again for a
 * new or changed post. Every vertical position is computed from the text height, picture rows,
 * praise height and comment heights held in that data. Taps on pictures, comment lines and names
 * go back out through the touch delegate.
 */
#include "circle/DetailView.h"

#include "circle/CirclePictures.h"
#include "circle/PostPhotos.h"
#include "circle/YMTableViewCell.h"
#include "circle/YMTextData.h"
#include "circle/cellDelegate.h"
#include "common/images/ImageDownloader.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace school {

namespace {

using ui::Color;

// Builds a header label with the system font at the given size and colour; the text defaults to
// empty.
std::shared_ptr<ui::Label> detailHeaderLabel(double fontSize, const Color& color, std::string text = {}) {
    auto label = ui::Label::create();
    label->setFont(graphics::Font::systemFont(fontSize));
    label->setTextColor(color);
    label->setText(std::move(text));
    return label;
}

// An image view showing the named CirclePictures picture, with no frame until the layout sets one.
std::shared_ptr<ui::ImageView> detailHeaderPicture(const char* name) {
    auto view = ui::ImageView::create();
    view->setImage(CirclePictures::named(name));
    return view;
}

} // namespace

// The constructor needs the private Made tag, so views come only from here, already owned by a
// shared_ptr and with their subviews built by initSelf.
std::shared_ptr<DetailView> DetailView::create(const ui::Rect& frame) {
    auto view = std::make_shared<DetailView>(Made{}, frame);
    view->initSelf();
    return view;
}

DetailView::DetailView(Made, const ui::Rect& frame) : ui::ScrollView(frame) {}

void DetailView::initSelf() {
    // Frames use the screen width, not the view's own frame, so the layout follows the screen
    // whatever frame was passed in.
    const double W = ui::Screen::main().size().width;
    const Color blue = Color::rgb(44, 89, 140);
    setBackgroundColor(Color::clear());

    // The head picture is a button so the owner can attach a tap; its 45-point square sits left of
    // the name.
    userHeaderImage = ui::Button::create(ui::ButtonType::Custom, {10, 21, 45, 45});
    userHeaderImage->setBackgroundColor(Color::clear());
    addSubview(userHeaderImage);
    userNameLbl = detailHeaderLabel(15, blue);
    userNameLbl->setFrame({67, 17, W - 120, 22});
    userNameLbl->setTextAlignment(ui::TextAlignment::Left);
    addSubview(userNameLbl);

    // The grey rounded background of the comment block; setYMViewWith sizes it, and gives it zero
    // size when there are no comments.
    replyImageView = ui::ImageView::create();
    replyImageView->setBackgroundColor(Color::rgb(237, 237, 237));
    replyImageView->setCornerRadius(3);
    replyImageView->setClipsToBounds(true);
    addSubview(replyImageView);
    replyBtn = YMButton::create();
    replyBtn->setBackgroundColor(Color::clear());
    addSubview(replyBtn);
    replyImg = detailHeaderPicture(CirclePictures::kReply);
    addSubview(replyImg);
    replyLbl = detailHeaderLabel(13, blue, "评论");
    addSubview(replyLbl);
    favourBtn = ui::Button::create(ui::ButtonType::Custom);
    favourBtn->setBackgroundColor(Color::clear());
    addSubview(favourBtn);
    favourImg = detailHeaderPicture(CirclePictures::kFavour);
    addSubview(favourImg);
    favourLbl = detailHeaderLabel(13, blue, "赞");
    addSubview(favourLbl);
    // A second praise mark, for the start of the praise line, separate from favourImg on the
    // praise button.
    favourImage = detailHeaderPicture(CirclePictures::kFavour);
    addSubview(favourImage);
    lbOfTime = detailHeaderLabel(11, Color::rgb(150, 150, 150));
    addSubview(lbOfTime);
    canSee = detailHeaderLabel(13, Color::rgb(0, 138, 228));
    addSubview(canSee);

    // The bubble picture is made stretchable with caps 100 and 8 so it can take the praise line's
    // size; a missing picture leaves the view empty.
    const auto bubble = CirclePictures::named(CirclePictures::kPraiseBubble);
    zanbg = std::make_shared<ui::ImageView>(bubble ? bubble->stretchable(100, 8) : nullptr);
    addSubview(zanbg);
    // Sent to the back so the bubble lies under the praise text and mark added later.
    sendSubviewToBack(zanbg.get());
}

void DetailView::setYMViewWith(const std::shared_ptr<YMTextData>& data) {
    // Null data leaves the view as it was.
    if (!data) return;
    // The separator lives inside replyImageView, so it is dropped here and made again at the end
    // only when the praise line has names.
    if (m_line) m_line->removeFromSuperview();
    m_line.reset();
    m_tempData = data;
    const WFMessageBody& body = data->messageBody();
    const float F = data->favourHeight;
    // The praise height, truncated to an int, is the separator's y inside the comment background.
    m_mm = static_cast<int>(F);

    const double W = ui::Screen::main().size().width;
    // s scales from a 320-point-wide screen and P is a picture's side; at width 375, s is about
    // 1.17 and P about 91.4.
    const double s = W / 320, P = 78 * s;
    const double T = data->unFoldShuoHeight;
    const std::size_t n = data->showImageArray ? data->showImageArray->size() : 0;
    // R counts picture rows after the first: 1 to 3 pictures give 0, 4 to 6 give 1, 7 to 9 give 2.
    const double R = n > 0 ? static_cast<double>((n - 1) / 3) : 0;
    // With no pictures E takes back the first picture row and its 20-point margin, so everything
    // below moves up.
    const double E = n > 0 ? 0 : -(P + 20);
    const double L = data->islessLimit ? 0 : 30;
    // K and J shrink as the screen widens: 20 and 22 at width 320, about 17.1 and 18.8 at 375.
    const double K = 320 / W * 20, J = 320 / W * 22;
    // B is the y of the buttons row. Example at width 320 with a 40-point text, four pictures and
    // islessLimit false: 0 + 30 + 40 + 78 + 1 * 88 + 85 = 321; with no pictures E is -98 and B is
    // 135.
    const double B = E + L + T + P + R * (P + 10) + 85;
    // A shared pointer to this view, needed as the text views' delegate and for the weak capture
    // in the picture taps.
    const auto self = std::static_pointer_cast<DetailView>(shared());

    // Praise state.
    favourLbl->setText(body.isFavour ? "已赞" : "赞");
    // The button's title follows the label, so both show the same praised state.
    favourBtn->setTitle(favourLbl->text(), ui::ControlState::Normal);
    favourImg->setImage(
        CirclePictures::named(body.isFavour ? CirclePictures::kFavoured : CirclePictures::kFavour));

    // Head picture and name.
    ImageDownloader::shared().setBackgroundImage(userHeaderImage, ui::ControlState::Normal,
                                                 PostPhotos::address(body.posterImgstr),
                                                 CirclePictures::named(CirclePictures::kHeadPlaceholder));
    userNameLbl->setText(body.posterNick);
    // The tag carries the poster's uid as a number for whoever handles the head picture's tap.
    userHeaderImage->setTag(foundation::intValueOfText(body.posterUid));

    // Post text.
    for (const auto& view : m_ymShuoshuoArray)
        view->removeFromSuperview();
    // The list is emptied only after its views left the view, so repeated calls do not stack post
    // texts.
    m_ymShuoshuoArray.clear();
    auto text = WFTextView::initWithFrame({67, 43, W - 45 - 30, 0});
    text->setDelegate(self);
    text->setDetailDelegate(self);
    text->setAttributedData(data->attributedDataShuoshuo);
    text->setIsFold(data->foldOrNot);
    text->setIsDraw(true);
    text->setOldString(data->showShuoShuo, data->completionShuoshuo);
    // The first frame only gives the text view a width; this one places it at x 65 with the
    // precomputed unfolded height T.
    text->setFrame({65, 43, W - 75, T});
    addSubview(text);
    m_ymShuoshuoArray.push_back(std::move(text));

    // Pictures.
    for (const auto& view : m_imageArray)
        view->removeFromSuperview();
    m_imageArray.clear();
    // A copy of the picture list, kept for tapImage to hand to the viewer with the views.
    m_picUrlArray = data->showImageArray ? *data->showImageArray : std::vector<PostImage>{};
    std::weak_ptr<DetailView> weak = self;
    for (std::size_t i = 0; i < m_picUrlArray.size(); ++i) {
        const auto column = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
        // Three columns spaced P + 5s apart, rows P + 5 apart, starting 35 + 10s below the text.
        // At width 320 with T 40, picture 4 (column 1, row 1) sits at x 150, y 168.
        auto view = ui::ImageView::create({67 + column * (5 * s + P), T + 35 + 10 * s + row * (P + 5), P, P});
        view->setUserInteractionEnabled(true);
        view->setContentMode(ui::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        view->setBackgroundColor(Color::clear());
        // tapImage reads this tag as the picture's index.
        view->setTag(static_cast<int>(i));
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        // Only a weak pointer is captured, so the picture views this view holds give no strong
        // hold back on it.
        tap->addTarget(weak, [weak](ui::GestureRecognizer& g) {
            if (auto me = weak.lock()) me->tapImage(g);
        });
        view->addGestureRecognizer(tap);
        PostPhotos::load(view, m_picUrlArray[i]);
        addSubview(view);
        m_imageArray.push_back(std::move(view));
    }

    lbOfTime->setText(YMTableViewCell::timetext(body.posterTime));
    canSee->setText(YMTableViewCell::postRange(body.postRange));

    // Praise line.
    for (const auto& view : m_ymFavourArray)
        view->removeFromSuperview();
    m_ymFavourArray.clear();
    // The praise line sits 52 - K below B, under the buttons row.
    auto praise = WFTextView::initWithFrame({50, B + 52 - K, W - 70, 0});
    praise->setDelegate(self);
    praise->setDetailDelegate(self);
    praise->setAttributedData(data->attributedDataFavour);
    praise->setTextColor(Color::rgb(52, 81, 126));
    praise->setIsFold(false);
    praise->setIsDraw(true);
    // The ids of the praisers shown, one for one with the names of the line.
    praise->setFavourUidArr(data->favourUidArray);
    praise->setCanClickAll(false);
    praise->setOldString(data->showFavour, data->completionFavour);
    praise->setFrame({85, B + 52 - K, W - 93, F});
    // A zero praise height means no praisers: the bubble and the mark collapse to zero size.
    const bool praised = F != 0;
    // The bubble starts 10 points above the praise text and is 7 points taller than it.
    zanbg->setFrame({65, B - K + 42, praised ? W - 75 : 0, praised ? F + 7.0 : 0});
    addSubview(praise);
    // The mark sits 4 points below the praise text's top, at x 68, left of the text at 85.
    favourImage->setFrame({68, praise->frame().y() + 4, praised ? 15.0 : 0, praised ? 13.0 : 0});
    m_ymFavourArray.push_back(praise);

    // Comments.
    for (const auto& view : m_ymTextArray)
        view->removeFromSuperview();
    m_ymTextArray.clear();
    double offset = 10;
    // sum builds the comment background's height: the praise height, or -8 without praisers, plus
    // each comment's height.
    double sum = praised ? F : -8;
    const std::size_t comments = data->replyDataSource ? data->replyDataSource->size() : 0;
    for (std::size_t i = 0; i < comments; ++i) {
        const WFReplyBody& reply = (*data->replyDataSource)[i];
        auto view = WFTextView::initWithFrame({75, 0, W - 75, 0});
        view->setDelegate(self);
        view->setDetailDelegate(self);
        view->setReplyIndex(static_cast<long>(i));
        view->setIsFold(false);
        // Attributed data and completion strings are optional per comment; a comment past the
        // cached lists gets no attributed data and an emotion-filtered text made from its own
        // line.
        if (i < data->attributedDataReply.size()) view->setAttributedData(data->attributedDataReply[i]);
        if (body.repliesUidArray && i < body.repliesUidArray->size())
            view->setReplyUid((*body.repliesUidArray)[i]);
        const std::string line = YMTextData::commentLine(reply);
        // replyBlock hears each comment's text in order on every layout.
        if (replyBlock) replyBlock(reply.replyInfo);
        view->setOldString(line, i < data->completionReplySource.size()
                                     ? data->completionReplySource[i]
                                     : ILRegularExpressionManager::emotionText(line).shown);
        // The height is measured after setOldString, so comments of any length stack without
        // overlap.
        const double h = view->getTextHeight();
        // Comments sit below the praise line: offset starts at 10 and grows by each height plus 5;
        // F and 8 more are added when there are praisers.
        view->setFrame(
            {65, E + L + T + offset + P + R * (P + 10) + 84 + F + (praised ? 8 : 0) + J, W - 75, h});
        addSubview(view);
        offset += h + 5;
        sum += h;
        m_ymTextArray.push_back(std::move(view));
    }

    // Buttons and labels.
    const auto placeButtons = [&](double y) {
        replyBtn->setFrame({W - 48.5, y, 48, 19});
        replyImg->setFrame({W - 48.5, y, 15, 13});
        replyLbl->setFrame({W - 30.5, y, 30, 13});
        favourBtn->setFrame({W - 104, y, 48, 19});
        favourImg->setFrame({W - 104, y, 15, 13});
        favourLbl->setFrame({W - 86, y, 30, 13});
    };
    if (comments > 0) {
        const double Y = B + J + 8;
        // Example: praise height 20 and two comments of 18 and 36 give 20 + 54 + 10 + 3 = 87; with
        // no praisers, -8 + 54 + 13 = 59.
        replyImageView->setFrame({65, Y, W - 75, sum + 5 * static_cast<double>(comments) + 3});
        placeButtons(B);
        lbOfTime->setFrame({67, Y - K - 5, 60, 18});
        canSee->setFrame({67, Y - K - 25, 200, 18});
    } else {
        // Without comments the background has zero size, the buttons move K - 20 lower, and the
        // audience goes above the time below them.
        replyImageView->setFrame({65, E - 20, 0, 0});
        placeButtons(B - K + 20);
        canSee->setFrame({67, B - K + 5, 200, 18});
        lbOfTime->setFrame({67, B - K + 25, 60, 18});
    }

    // Separator, under the praise line when it has names.
    if (!praise->attributedData().empty()) {
        // The separator spans the background's width at the truncated praise height, dividing the
        // praise line from the comments.
        m_line = ui::Label::create({0, static_cast<double>(m_mm), replyImageView->frame().width(), 1});
        m_line->setBackgroundColor(Color::rgb(214, 214, 214));
        replyImageView->addSubview(m_line);
    }
}

void DetailView::tapImage(ui::GestureRecognizer& tap) {
    // The start index is the tapped view's tag, floored at 0; a recognizer without a view does
    // nothing.
    if (tap.view())
        PostPhotos::show(m_picUrlArray, m_imageArray,
                         static_cast<std::size_t>(std::max(0, tap.view()->tag())), true);
}

void DetailView::clickWFCoretext(const std::string& clickString, long replyIndex) {
    // Goes on only for a comment line (replyIndex other than -1) tapped with an empty clicked
    // string; stamp goes along as the post's index.
    if (replyIndex == -1 || !clickString.empty()) return;
    if (auto delegate = m_touchDelegate.lock()) delegate->clickRichText(static_cast<long>(stamp), replyIndex);
}

void DetailView::longClickWFCoretext(const std::string& clickString, long replyIndex) {
    // The clicked string itself is what lands on the pasteboard.
    if (replyIndex == -1) ui::Pasteboard::general().setString(clickString);
}

void DetailView::changeGoToPersonWithUid(const std::string& uid) {
    // The uid is forwarded with no source view.
    if (auto delegate = m_touchDelegate.lock()) delegate->clickedUserName(uid, nullptr);
}

} // namespace school
