/*
 * Lays out one post of the circle feed in a reusable table cell and forwards its touches. build
 * creates the fixed subviews once. setYMViewWith then stores the post's YMTextData, computes
 * shared metrics into m, and rebuilds the post text, pictures, praise line and comments before
 * positioning the controls. That order matters, because later steps read m_lastFrame, m.Q and m.b,
 * which earlier steps set. The send state of a post drives the resend button and a per-post
 * deadline, which is shared by all cells through the environment. Touches go to the weak
 * cellDelegate, and heightForRow derives the row height from the same data.
 */
#include "circle/YMTableViewCell.h"

#include "circle/CircleIds.h"
#include "circle/CirclePictures.h"
#include "circle/PostPhotos.h"
#include "circle/YMTextData.h"
#include "circle/cellDelegate.h"
#include "common/environment/AppEnvironment.h"
#include "common/images/ImageDownloader.h"
#include "common/session/CurrentUser.h"
#include "platform/core/KeyedTimeouts.h"
#include "platform/core/Log.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TimeAgo.h"

#include <algorithm>
#include <set>

namespace school {

namespace {

using ui::Color;
using ui::Rect;

// The sending deadlines of own posts, one per post id, for every cell of the environment.
struct PostSendDeadlines {
    // Deadlines are keyed by post id, not by cell, so they outlive the reuse of any one cell.
    core::KeyedTimeouts timeouts;
};

core::KeyedTimeouts& sendDeadlines() {
    // There is one instance per AppEnvironment, and every cell of that environment shares it.
    return AppEnvironment::current().instance<PostSendDeadlines>()->timeouts;
}

Color cellLinkBlue() {
    return Color::rgb(44, 89, 140);
}

std::shared_ptr<ui::Label> cellLabel(double fontSize, const Color& color, std::string text = {}) {
    auto label = ui::Label::create();
    label->setFont(graphics::Font::systemFont(fontSize));
    label->setTextColor(color);
    label->setText(std::move(text));
    return label;
}

std::shared_ptr<ui::ImageView> cellPictureView(const char* name) {
    auto view = ui::ImageView::create();
    view->setImage(CirclePictures::named(name));
    return view;
}

ImageOptions cellEagerImageOptions() {
    ImageOptions options;
    options.retryFailed = true;
    options.highPriority = true;
    return options;
}

Rect cellFrameWithHeight(Rect frame, double height) {
    frame.size.height = height;
    return frame;
}

} // namespace

std::shared_ptr<YMTableViewCell> YMTableViewCell::initWithStyle(ui::TableViewCellStyle style,
                                                                const std::string& reuseIdentifier) {
    auto cell = std::make_shared<YMTableViewCell>(Made{}, style, reuseIdentifier);
    cell->build();
    return cell;
}

YMTableViewCell::YMTableViewCell(Made, ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {}

YMTableViewCell::~YMTableViewCell() = default;

void YMTableViewCell::build() {
    const double width = ui::Screen::main().size().width;
    // s scales the layout from a 320-point-wide screen: a 375-wide screen gives 1.171875.
    const double s = width / 320;
    std::weak_ptr<YMTableViewCell> weak = std::static_pointer_cast<YMTableViewCell>(shared());
    const auto content = contentView();
    // onTouch captures weak by reference and is used only within build. Each handler it installs
    // copies both weak and the member pointer.
    const auto onTouch = [&weak](ui::Button& button, void (YMTableViewCell::*action)()) {
        button.addTarget(weak, ui::ControlEvent::TouchUpInside, [weak, action] {
            // The member action runs only while the cell is still alive.
            if (auto self = weak.lock()) (self.get()->*action)();
        });
    };

    // Only the x position scales with the screen; y and the size stay fixed.
    userHeaderImage = ui::Button::create(ui::ButtonType::Custom, {10 * s, 15, 45, 45});
    userHeaderImage->setBackgroundColor(Color::clear());
    userHeaderImage->setClipsToBounds(true);
    userHeaderImage->setBorderWidth(2.0);
    userHeaderImage->setBorderColor(Color::white());
    onTouch(*userHeaderImage, &YMTableViewCell::showUserAllAticles);
    content->addSubview(userHeaderImage);

    userNameLbl = ui::Button::create(ui::ButtonType::Custom, {10 * s + 57, 15, width - 120, 22});
    userNameLbl->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    userNameLbl->titleLabel()->setFont(graphics::Font::systemFont(16));
    userNameLbl->setTitleColor(cellLinkBlue());
    onTouch(*userNameLbl, &YMTableViewCell::showUserAllAticles);
    content->addSubview(userNameLbl);

    replyImageView = ui::ImageView::create();
    replyImageView->setBackgroundColor(Color::rgb(240, 240, 240));
    replyImageView->setCornerRadius(3);
    replyImageView->setClipsToBounds(true);
    content->addSubview(replyImageView);

    // The three buttons lie on the cell over the icons and labels that show them.
    replyBtn = YMButton::create();
    replyBtn->setBackgroundColor(Color::clear());
    addSubview(replyBtn);
    replyImg = cellPictureView(CirclePictures::kReply);
    content->addSubview(replyImg);
    favourBtn = YMButton::create();
    favourBtn->setBackgroundColor(Color::clear());
    addSubview(favourBtn);
    favourImg = cellPictureView(CirclePictures::kFavour);
    content->addSubview(favourImg);
    favourLbl = cellLabel(13, cellLinkBlue(), "赞");
    content->addSubview(favourLbl);
    replyLbl = cellLabel(13, cellLinkBlue(), "评论");
    content->addSubview(replyLbl);
    favourImage = cellPictureView(CirclePictures::kFavour);
    content->addSubview(favourImage);
    lbOfTime = cellLabel(11, Color::rgb(180, 180, 180));
    content->addSubview(lbOfTime);
    canSee = cellLabel(12, Color::rgb(0, 138, 228));
    content->addSubview(canSee);

    const auto bubble = CirclePictures::named(CirclePictures::kPraiseBubble);
    // Uses the stretchable form of the praise bubble, or an image view with no image if the
    // picture is missing.
    zanbg = std::make_shared<ui::ImageView>(bubble ? bubble->stretchable(100, 8) : nullptr);
    content->addSubview(zanbg);
    // Sent to the back so that the praise line and icon drawn later lie on top of it.
    content->sendSubviewToBack(zanbg.get());

    deleteBtn = YMButton::create();
    deleteBtn->setBackgroundColor(Color::clear());
    addSubview(deleteBtn);
    deleteImg = cellPictureView(CirclePictures::kDelete);
    content->addSubview(deleteImg);
    deleteLbl = cellLabel(11, cellLinkBlue(), "删除");
    content->addSubview(deleteLbl);

    repeatBtn = ui::Button::create(ui::ButtonType::Custom);
    // The normal state shows the resend title and the disabled state shows the sending title, so
    // setEnabled(false) turns the button into a sending indicator.
    repeatBtn->setTitle(std::string(kResendTitle), ui::ControlState::Normal);
    repeatBtn->setTitle(std::string(kSendingTitle), ui::ControlState::Disabled);
    repeatBtn->titleLabel()->setFont(graphics::Font::systemFont(12));
    repeatBtn->setBackgroundColor(Color::white());
    repeatBtn->setTitleColor(cellLinkBlue(), ui::ControlState::Normal);
    repeatBtn->setTitleColor(Color::gray(), ui::ControlState::Disabled);
    onTouch(*repeatBtn, &YMTableViewCell::repeatBtnClick);
    content->addSubview(repeatBtn);

    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
}

// --- Configuration

void YMTableViewCell::setYMViewWith(const std::shared_ptr<YMTextData>& data) {
    // Null data leaves the cell exactly as it was.
    if (!data) return;
    // The data is kept for the build steps and so that sending can check which post the cell shows
    // now.
    m_tempData = data;
    const WFMessageBody& body = data->messageBody();

    m.width = ui::Screen::main().size().width;
    m.s = m.width / 320;
    // T is the measured height of the post text.
    m.T = data->unFoldShuoHeight;
    m.N = data->showImageArray ? data->showImageArray->size() : 0;
    // R is the number of picture rows after the first: N = 4 gives 1, N = 7 gives 2, and N = 0
    // gives 0.
    m.R = m.N >= 1 ? (m.N - 1) / 3 : 0;
    // With no pictures, A pulls everything below the pictures up by one picture side plus 20; at s
    // = 1 that is −98.
    m.A = m.N >= 1 ? 0.f : static_cast<float>(-78 * m.s - 20);
    m.P8 = m.N >= 1 ? 0 : 8;
    // L adds 30 when islessLimit is false.
    m.L = data->islessLimit ? 0 : 30;
    m.F = data->favourHeight;

    favourLbl->setText(body.isFavour ? "已赞" : "赞");
    favourImg->setImage(
        CirclePictures::named(body.isFavour ? CirclePictures::kFavoured : CirclePictures::kFavour));
    // The send state goes first so that the controls' hidden flags are set before the layout;
    // layoutControls must run last.
    applySendState(body);
    showHead(body);
    buildPostText();
    buildPictures();
    buildPraiseLine();
    buildComments();
    layoutControls();
}

void YMTableViewCell::applySendState(const WFMessageBody& body) {
    const std::string& state = body.isSuccess;
    // Shows or hides the delete button, icon and label together.
    const auto showDelete = [this](bool shown) {
        for (ui::View* view :
             {static_cast<ui::View*>(deleteBtn.get()), static_cast<ui::View*>(deleteImg.get()),
              static_cast<ui::View*>(deleteLbl.get())})
            view->setHidden(!shown);
    };
    const auto showActions = [this](bool shown) {
        favourBtn->setHidden(!shown);
        replyBtn->setHidden(!shown);
    };
    // State "0" means the post is sending. The button shows its disabled sending title, and the
    // actions and delete controls are hidden. With a nonzero network status, a deadline of
    // kSendingSeconds is armed and reports failure when it fires; with status 0, failure is
    // reported at once.
    if (state == "0") {
        repeatBtn->setHidden(false);
        repeatBtn->setEnabled(false);
        showActions(false);
        showDelete(false);
        if (currentUser()->connection().networkStatus != 0) {
            std::weak_ptr<YMTableViewCell> weak = std::static_pointer_cast<YMTableViewCell>(shared());
            // The closure holds the cell only weakly and captures the post id, so a cell that is
            // gone or reused is handled inside sending.
            sendDeadlines().arm(body.postId, core::seconds(kSendingSeconds),
                                [weak, reportTo = m_delegate, postId = body.postId] {
                                    const auto self = weak.lock();
                                    sending(postId, reportTo, self.get());
                                });
        } else {
            // Any deadline already armed for this post is cancelled before failure is reported
            // immediately, so failure is not reported a second time.
            sendDeadlines().cancel(body.postId);
            sending(body.postId, m_delegate, this);
        }
    } else if (state == "1") {
        repeatBtn->setHidden(true);
        showActions(true);
        showDelete(true);
        sendDeadlines().cancel(body.postId);
    } else if (state == "2") {
        repeatBtn->setHidden(false);
        repeatBtn->setEnabled(true);
        showActions(false);
        showDelete(true);
    } else {
        repeatBtn->setHidden(true);
        showActions(true);
    }
}

void YMTableViewCell::sendingEnded(const std::string& postId) {
    // This only cancels the post's deadline; no view changes.
    sendDeadlines().cancel(postId);
}

// cell is null when the deadline fires after the cell is gone.
void YMTableViewCell::sending(const std::string& postId, const std::weak_ptr<cellDelegate>& reportTo,
                              YMTableViewCell* cell) {
    // The resend button only where the post is still shown: a cell since handed to another
    // post keeps that post's controls.
    if (cell && cell->m_tempData && cell->m_tempData->messageBody().postId == postId) {
        cell->repeatBtn->setHidden(false);
        cell->repeatBtn->setEnabled(true);
    }
    // The log line and the report happen even when the cell no longer shows the post.
    core::Log::line(kSendFailedLog);
    if (auto delegate = reportTo.lock()) delegate->sendFailureBlogWithPostId(postId);
}

void YMTableViewCell::showHead(const WFMessageBody& body) {
    const std::string address = PostPhotos::address(body.posterImgstr);
    // A new image view is made on every configuration and never added to a view. It only holds the
    // downloaded head picture for showUserAllAticles.
    m_iconImage = ui::ImageView::create({10, 15, 45, 45});
    ImageDownloader::shared().setImage(m_iconImage, address,
                                       CirclePictures::named(CirclePictures::kHeadPlaceholder),
                                       cellEagerImageOptions());
    ImageDownloader::shared().setBackgroundImage(userHeaderImage, ui::ControlState::Normal, address,
                                                 CirclePictures::named(CirclePictures::kCellHeadPlaceholder),
                                                 cellEagerImageOptions());
    // The head button's tag carries the poster's uid as an integer.
    userHeaderImage->setTag(foundation::intValueOfText(body.posterUid));
    const auto session = currentUser();
    // The own posts show the name the user has now.
    userNameLbl->setTitle(sameNumericId(body.posterUid, session->identity().uid)
                              ? session->identity().nickname
                              : body.posterNick);
}

void YMTableViewCell::buildPostText() {
    // Removes the previous post's text view from a reused cell.
    for (const auto& view : m_ymShuoshuoArray)
        view->removeFromSuperview();
    m_ymShuoshuoArray.clear();
    const YMTextData& data = *m_tempData;
    // As wide as the text was measured: narrower, it could take a line more than its height
    // and run over the pictures.
    const Rect frame{10 * m.s + 57, 42, YMTextData::postTextWidth(m.width), 0};
    auto text = WFTextView::initWithFrame(frame);
    const auto self = std::static_pointer_cast<YMTableViewCell>(shared());
    // The cell receives the text view's callbacks.
    text->setDelegate(self);
    text->setDetailDelegate(self);
    text->setAttributedData(data.attributedDataShuoshuo);
    text->setIsFold(data.foldOrNot);
    text->setIsDraw(true);
    text->setOldString(data.showShuoShuo, data.completionShuoshuo);
    // The height is the measured unFoldShuoHeight from the data, not a height the view computes
    // itself.
    text->setFrame(cellFrameWithHeight(frame, m.T));
    // m_lastFrame starts as the text frame; pictures overwrite it, and layoutControls puts the
    // time row under its bottom edge.
    m_lastFrame = text->frame();
    // A tap on the post text is the row's: its own tap action goes, its long press stays.
    if (!text->gestureRecognizers().empty())
        text->gestureRecognizers().front()->removeTarget(static_cast<const void*>(text.get()));
    contentView()->addSubview(text);
    m_ymShuoshuoArray.push_back(std::move(text));
}

void YMTableViewCell::buildPictures() {
    for (const auto& view : m_imageArray)
        view->removeFromSuperview();
    m_imageArray.clear();
    const YMTextData& data = *m_tempData;
    // Keeps a copy of the picture list for tapImage.
    m_picUrlArray = data.showImageArray ? *data.showImageArray : std::vector<PostImage>{};
    std::weak_ptr<YMTableViewCell> weak = std::static_pointer_cast<YMTableViewCell>(shared());
    const double side = 78 * m.s;
    for (std::size_t i = 0; i < m_picUrlArray.size(); ++i) {
        // Pictures form a grid of three columns: i = 4 is column 1, row 1.
        const auto column = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
        auto view = ui::ImageView::create(
            {10 * m.s + 57 + 83 * m.s * column, m.T + 45 + row * (side + 5), side, side});
        view->setUserInteractionEnabled(true);
        view->setContentMode(ui::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        view->setBackgroundColor(Color::clear());
        // The tag is the picture's index, which tapImage passes on.
        view->setTag(static_cast<int>(i));
        PostPhotos::load(view, m_picUrlArray[i]);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget(weak, [weak](ui::GestureRecognizer& g) {
            if (auto self = weak.lock()) self->tapImage(g);
        });
        view->addGestureRecognizer(tap);
        contentView()->addSubview(view);
        const Rect frame = view->frame();
        // m_lastFrame ends as the last picture's frame made 9 taller, so the controls sit 9 below
        // the last row.
        m_lastFrame = cellFrameWithHeight(frame, frame.height() + 9);
        m_imageArray.push_back(std::move(view));
    }
}

void YMTableViewCell::buildPraiseLine() {
    for (const auto& view : m_ymFavourArray)
        view->removeFromSuperview();
    m_ymFavourArray.clear();
    const YMTextData& data = *m_tempData;
    const double s = m.s, W = m.width;
    // At s = 1 with T = 40 and four pictures, R = 1 and G = 40 + 78 + 86 + 40 = 244; with L and A
    // at 0, top is also 244.
    const double G = m.T + 78 * s + static_cast<double>(m.R) * (78 * s + 8) + 40;
    const double top = G + m.L + m.A;

    auto praise = WFTextView::initWithFrame({10 * s + 40, top + 44 - 20 / s, W - 80, 0});
    const auto self = std::static_pointer_cast<YMTableViewCell>(shared());
    praise->setDelegate(self);
    praise->setDetailDelegate(self);
    praise->setAttributedData(data.attributedDataFavour);
    praise->setTextColor(Color::rgb(52, 81, 126));
    praise->setIsFold(false);
    praise->setIsDraw(true);
    // The ids of the praisers shown, one for one with the names the line's ranges hold.
    praise->setFavourUidArr(data.favourUidArray);
    praise->setCanClickAll(false);
    praise->setOldString(data.showFavour, data.completionFavour);
    // The final frame, whose height is the praise height F from the data.
    praise->setFrame({10 * s + 75, top + 70 + m.P8, W - 95 - 10 * s, m.F});

    const bool praised = m.F != 0;
    // The bubble collapses to zero size when there is no praise.
    zanbg->setFrame({10 * s + 55, top + 60 + m.P8, praised ? W - 75 - 10 * s : 0, praised ? m.F + 7.0 : 0});
    zanbg->setCornerRadius(3);
    zanbg->setClipsToBounds(true);
    contentView()->addSubview(praise);
    // The praise icon sits 3 below the top of the praise line and has zero size when there is no
    // praise.
    favourImage->setFrame({10 * s + 59, praise->frame().y() + 3, praised ? 15.0 : 0, praised ? 13.0 : 0});
    m_ymFavourArray.push_back(std::move(praise));
}

void YMTableViewCell::buildComments() {
    for (const auto& view : m_ymTextArray)
        view->removeFromSuperview();
    m_ymTextArray.clear();
    const YMTextData& data = *m_tempData;
    const WFMessageBody& body = data.messageBody();
    const double s = m.s, W = m.width;
    // Matches the 8-point gap that heightForRow adds after the praise line.
    const double F8 = m.F != 0 ? 8 : 0;
    const double rows = static_cast<double>(m.R);
    // Extra picture rows count 78s + 10 here, against 78s + 8 in the praise line.
    const double C = m.T + 78 * s + rows * (78 * s + 10) + m.L + m.A + m.F + F8;
    float a = 10;
    // m.b adds up the comment heights, starting from F, or from −8 when there is no praise.
    // layoutControls uses it for the height of the comment background.
    m.b = m.F != 0 ? m.F : -8;
    const std::size_t n = data.replyDataSource ? data.replyDataSource->size() : 0;
    const auto self = std::static_pointer_cast<YMTableViewCell>(shared());
    for (std::size_t i = 0; i < n; ++i) {
        const WFReplyBody& reply = (*data.replyDataSource)[i];
        auto view = WFTextView::initWithFrame({10 * s + 60, C + a + 96, W - 85 - 10 * s, 0});
        // m.Q is set only when there is a comment; layoutControls reads it only in that case.
        if (i == 0) m.Q = static_cast<float>(m.T + 78 * s + rows * (78 * s + 10) + m.L + 85);
        view->setDelegate(self);
        view->setDetailDelegate(self);
        view->setReplyIndex(static_cast<long>(i));
        view->setIsFold(false);
        // The length checks leave a comment without attributed data, reply uid or completion text
        // rather than reading past the end.
        if (i < data.attributedDataReply.size()) view->setAttributedData(data.attributedDataReply[i]);
        if (body.repliesUidArray && i < body.repliesUidArray->size())
            view->setReplyUid((*body.repliesUidArray)[i]);
        const std::string line = YMTextData::commentLine(reply);
        // With no precomputed completion text, the shown form from emotionText of the line is
        // used.
        view->setOldString(line, i < data.completionReplySource.size()
                                     ? data.completionReplySource[i]
                                     : ILRegularExpressionManager::emotionText(line).shown);
        // The height is measured after the text is set, and each next comment starts 5 below this
        // one.
        const float h = view->getTextHeight();
        view->setFrame({10 * s + 60, C + a + 101 + m.P8, W - 85 - 10 * s, h});
        contentView()->addSubview(view);
        a += h + 5;
        m.b += h;
        m_ymTextArray.push_back(std::move(view));
    }
}

void YMTableViewCell::layoutControls() {
    const WFMessageBody& body = m_tempData->messageBody();
    const double s = m.s, W = m.width;
    const std::size_t n = m_ymTextArray.size();

    if (n >= 1) {
        // The comment background starts from m.Q and shifts up with A when there are no pictures.
        const float top = m.Q - 20 + m.A;
        replyImageView->setFrame(
            {10 * s + 55, top + 40 + 5 / s + m.P8, W - 75 - 10 * s, m.b + 5 * static_cast<double>(n) + 5});
    } else {
        // Zero size when there are no comments.
        replyImageView->setFrame({65, m.A - 20.0, 0, 0});
    }

    // B is the bottom of the last picture plus 9, or the text bottom when there are no pictures.
    const double B = m_lastFrame.maxY();
    canSee->setFrame({10 * s + 57, B, 200, 18});
    lbOfTime->setFrame({10 * s + 57, B + 22, 50, 18});
    // The actions row sits one point lower when there are no comments.
    const double y = n >= 1 ? B + 22 : B + 23;
    replyBtn->setFrame({W - 68.5, y, 48, 19});
    replyImg->setFrame({W - 73.5, y, 15, 13});
    replyLbl->setFrame({W - 55.5, y, 30, 13});
    favourImg->setFrame({W - 124, y, 15, 13});
    favourLbl->setFrame({W - 106, y, 30, 13});
    if (n >= 1) {
        favourBtn->setFrame({W - 124, y, 48, 19});
    } else {
        // Without comments the favour button gets a larger touch area, and only in this case is
        // the resend button positioned.
        favourBtn->setFrame({W - 124, B + 13, 50, 30});
        repeatBtn->setFrame({W - 124, y, 98, 19});
    }

    const double timeY = B + 22;
    // Only the poster's own posts get a place for delete; other posts get zero frames whatever
    // their hidden state.
    if (sameNumericId(body.posterUid, currentUser()->identity().uid)) {
        deleteImg->setFrame({10 * s + 107, timeY + 4.2, 15, 13});
        deleteLbl->setFrame({10 * s + 120, timeY, 30, 18});
        deleteBtn->setFrame({10 * s + 107, timeY, 48, 19});
    } else {
        deleteImg->setFrame({});
        deleteLbl->setFrame({});
        deleteBtn->setFrame({});
    }

    lbOfTime->setText(timetext(body.posterTime));
    canSee->setText(postRange(body.postRange));

    // The separator is dropped and made again on every configuration.
    if (m_line) m_line->removeFromSuperview();
    m_line.reset();
    // buildPraiseLine always leaves exactly one view here, so front() relies on it having run
    // first.
    const auto& praise = m_ymFavourArray.front();
    // The separator is drawn only when there is both praise and at least one comment.
    if (praise->frame().height() > 0 && n >= 1) {
        m_line = ui::Label::create({0, praise->frame().height(), replyImageView->frame().width(), 0.5});
        m_line->setBackgroundColor(Color::rgb(214, 214, 214));
        replyImageView->addSubview(m_line);
    }
}

float YMTableViewCell::heightForRow(const YMTextData& data) {
    const bool pictures = data.showImageArray && !data.showImageArray->empty();
    // With no praise, no comments, no pictures and T = 40, the sum is 50 + 20 + 40 + 30 + 8 = 148,
    // plus showImageHeight.
    const float sum = data.replyHeight + 50 + data.showImageHeight + 20 + data.unFoldShuoHeight + 30 +
                      data.favourHeight + (data.favourHeight != 0 ? 8.f : 0.f) + (pictures ? 0.f : 8.f);
    const double s = ui::Screen::main().size().width / 320;
    // Adds 5s when there are comments.
    return static_cast<float>(sum + (data.replyHeight != 0 ? s * 5 : 0));
}

// --- Texts

std::string YMTableViewCell::timetext(const std::string& time) {
    // A time that does not parse shows as an empty string.
    const auto date = foundation::parseDate(time, "yyyy-MM-dd HH:mm:ss");
    return date ? ui::timeAgoText(*date) : std::string();
}

std::string YMTableViewCell::postRange(const std::string& range) {
    constexpr const char* kOwn = "自己可见";
    // One pair of brackets around the codes at most; the codes 1, 2 and 4, each once,
    // joined by "," alone.
    std::string_view codes = range;
    // For example, "[1,4]" gives the students-and-parents text, while "1,1", "" and "1,2," all
    // give kOwn.
    if (codes.size() >= 2 && codes.front() == '[' && codes.back() == ']')
        codes = codes.substr(1, codes.size() - 2);
    std::set<char> seen;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Every odd position must be a comma.
        if (i % 2 == 1) {
            if (codes[i] != ',') return kOwn;
            continue;
        }
        const char code = codes[i];
        if ((code != '1' && code != '2' && code != '4') || !seen.insert(code).second) return kOwn;
    }
    // An even length means a trailing comma.
    if (seen.empty() || codes.size() % 2 == 0) return kOwn;
    const bool parents = seen.count('1'), teachers = seen.count('2'), students = seen.count('4');
    if (parents && teachers && students) return "学生、教师、家长可见";
    if (students && parents) return "学生、家长可见";
    if (students && teachers) return "学生、教师可见";
    if (teachers && parents) return "教师、家长可见";
    if (students) return "学生可见";
    if (parents) return "家长可见";
    // Only teachers can remain at this point.
    return "教师可见";
}

// --- Touches

void YMTableViewCell::showUserAllAticles() {
    // Passes the downloaded head picture, or null if there is none, together with the content
    // view.
    if (auto delegate = m_delegate.lock())
        delegate->showUserAllAticlesWithInfo(m_tempData, m_iconImage ? m_iconImage->image() : nullptr,
                                             contentView());
}

void YMTableViewCell::repeatBtnClick() {
    if (auto delegate = m_delegate.lock()) delegate->repeatActionWith(idx);
}

void YMTableViewCell::tapImage(ui::GestureRecognizer& tap) {
    // The tag is the picture index, and negative tags are clamped to 0.
    if (tap.view())
        PostPhotos::show(m_picUrlArray, m_imageArray,
                         static_cast<std::size_t>(std::max(0, tap.view()->tag())));
}

// Taps on rich text do nothing; only long presses act.
void YMTableViewCell::clickWFCoretext(const std::string&, long) {}

void YMTableViewCell::longClickWFCoretext(const std::string& clickString, long replyIndex) {
    // A reply index of −1 copies the pressed text to the pasteboard. Any other index goes to the
    // delegate together with the row index idx.
    if (replyIndex == -1) {
        ui::Pasteboard::general().setString(clickString);
        return;
    }
    if (auto delegate = m_delegate.lock()) delegate->longClickRichText(idx, replyIndex);
}

void YMTableViewCell::changeGoToPersonWithUid(const std::string& uid) {
    // Forwards the tapped uid together with the content view.
    if (auto delegate = m_delegate.lock()) delegate->clickedUserName(uid, contentView());
}

} // namespace school
