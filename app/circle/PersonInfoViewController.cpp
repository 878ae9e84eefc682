/*
 * Shows one person's posts in a table under the opaque navigation bar, with a wait overlay until
 * the first answer. The page never fetches directly: on appearing it subscribes to the shared
 * message model's person-data and failure notices and asks that model for the person's posts; each
 * person-data notice replaces both lists and redraws. Two parallel lists drive the table:
 * m_contentArr (the model's posts) gives the row count and the cells, and m_rows (the data model's
 * rows built from them) gives heights, the header's name and picture, and the post opened on a
 * tap. Pulls schedule a delayed model load that a closed page drops.
 */
#include "circle/PersonInfoViewController.h"

#include "circle/CircleNotifications.h"
#include "circle/CirclePictures.h"
#include "circle/CircleReach.h"
#include "circle/DetailViewController.h"
#include "circle/EmoticonLabel.h"
#include "circle/LoadDataModel.h"
#include "circle/LoadMessageModel.h"
#include "circle/PostPhotos.h"
#include "circle/STTableViewCell.h"
#include "circle/YMTextData.h"
#include "common/images/ImageDownloader.h"
#include "common/navigation/Screens.h"
#include "common/session/CurrentUser.h"
#include "common/storage/CircleCache.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

namespace school {

namespace {

// Every layout size scales from the main screen's width against a 320-wide design: on a 375-wide
// screen the header is 375 × 200 / 320 − 10 ≈ 224.4 high.
double personPageWidth() {
    return ui::Screen::main().size().width;
}

} // namespace

PersonInfoViewController::PersonInfoViewController(std::string uid, foundation::Value userType)
    : m_uid(std::move(uid)), m_userType(std::move(userType)) {}

// Cancels the delayed pull loads still waiting, so none reaches the model after the page is gone.
PersonInfoViewController::~PersonInfoViewController() {
    for (auto& timer : m_timers)
        timer.cancel();
}

std::shared_ptr<PersonInfoViewController> PersonInfoViewController::self() {
    return sharedAs<PersonInfoViewController>();
}

// Badges against the current date, so the same post time can read differently on another day.
TimelineText::Badge PersonInfoViewController::frdlyDay(const std::string& postTime) {
    return TimelineText::frdlyDay(postTime, foundation::currentDate());
}

// Row 0 and out-of-range paths always show their badge. Any other row hides it when its post falls
// on the same day as the row above; with three posts on one day, rows 1 and 2 hide theirs.
bool PersonInfoViewController::shouldHide(const ui::IndexPath& indexPath) const {
    if (indexPath.row <= 0 || static_cast<std::size_t>(indexPath.row) >= m_contentArr.size()) return false;
    return TimelineText::sameDay(m_contentArr[indexPath.row].postTime,
                                 m_contentArr[indexPath.row - 1].postTime);
}

// A null or empty picture list counts as text. On a 375-wide screen a row with pictures is 375 ×
// 80 / 320 = 93.75; a text of unfolded height 30 is over 25 but within 50, so 65.
double PersonInfoViewController::rowHeight(const YMTextData& row) {
    const auto& pictures = row.messageBody().posterPostImage;
    if (pictures && !pictures->empty()) return personPageWidth() * 80 / 320;
    if (row.unFoldShuoHeight <= 25.0f) return 50;
    if (row.unFoldShuoHeight <= 50.0f) return 65;
    return 80;
}

void PersonInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const double W = personPageWidth();
    setAutomaticallyAdjustsScrollViewInsets(false);
    // Under the opaque navigation bar.
    const double top = 20 + 44;
    // The table fills the screen below the 20-point status bar and the 44-point navigation bar.
    m_table = std::make_shared<ui::TableView>(ui::Rect{0, top, W, ui::Screen::main().size().height - top});
    m_table->setDataSource(self());
    m_table->setDelegate(self());
    view()->addSubview(m_table);

    // The overlay is added after the table so that it covers it. It stays shown until
    // getPersonData or requestFailed hides it.
    m_hud = std::make_shared<ui::ProgressHUD>(view()->bounds());
    view()->addSubview(m_hud);
    m_hud->setColor(ui::Color::white(0.0, 0.4));
    m_hud->setLabelText("加载中...");
    m_hud->show(true);

    m_headerView = TableHeaderView::initWithFrame({0, 0, W, W * 200 / 320 - 10});
    m_headerView->iconBorder->setBackgroundColor(ui::Color::rgb(236, 236, 236));
    m_headerView->nameLb->setText(m_titleNmae);
    // The header's tap block and the pull blocks hold the page weakly, so the views they belong to
    // don't keep it alive.
    std::weak_ptr<PersonInfoViewController> weak = self();
    m_headerView->clickHeadImgBlock = [weak](TableHeaderView&) {
        if (auto page = weak.lock()) page->clickHeadImg();
    };
    m_table->setTableHeaderView(m_headerView);

    // Lets the first person-data notice start one network load for this person.
    m_isFirstLoad = true;

    auto titleView = ui::View::create({0, 0, 200, 44});
    m_titleLabel = ui::Label::create({0, 0, 200, 44});
    m_titleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_titleLabel->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
    m_titleLabel->setTextColor(ui::Color::white());
    m_titleLabel->setText(m_titleNmae);
    titleView->addSubview(m_titleLabel);
    navigationItem()->setTitleView(titleView);

    m_noDataLabel = ui::Label::create({0, W * 240 / 320, W, 34});
    m_noDataLabel->setText(kNoDataText);
    m_noDataLabel->setFont(graphics::Font::systemFont(15));
    m_noDataLabel->setTextAlignment(ui::TextAlignment::Center);
    m_noDataLabel->setTextColor(ui::Color::rgb(182, 178, 178));

    m_table
        ->addHeaderRefresh([weak] {
            if (auto page = weak.lock()) page->headerRereshing();
        })
        ->setHeight(104);
    m_table->addFooterRefresh([weak] {
        if (auto page = weak.lock()) page->footerRereshing();
    });
    // An empty page shows the no-data label from the start.
    reloadtab();
}

void PersonInfoViewController::readCover() {
    // Only a cached row replaces what the opener gave.
    if (auto cover = CircleCache::current().cachedCoverImage(m_uid)) m_coverImgUrl = std::move(*cover);
    // The own page knows the own cover without a row: openers of a person give no cover.
    const auto user = currentUser();
    // Runs only after the cache lookup, so an own cached cover still wins over the session's.
    if (m_coverImgUrl.empty() && m_uid == user->identity().uid) m_coverImgUrl = user->coverImag();
}

void PersonInfoViewController::loadCover() {
    ImageDownloader::shared().setImage(m_headerView->backgroundView, PostPhotos::address(m_coverImgUrl),
                                       CirclePictures::named(CirclePictures::kCoverPhone));
}

// Name, head picture and cover are set again on each appearance, so values the opener set after
// creation, or the cache changed since, are shown.
void PersonInfoViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    readCover();
    m_titleLabel->setText(m_titleNmae);
    m_headerView->nameLb->setText(m_titleNmae);
    // An opener without the person's picture (one without a head picture of their own) leaves
    // the silhouette.
    m_headerView->iconBtn->setBackgroundImage(
        m_headImage ? m_headImage : CirclePictures::named(CirclePictures::kHeadPlaceholder),
        ui::ControlState::Normal);
    loadCover();
    // Undoes the lock openPost sets before pushing a detail page.
    view()->setUserInteractionEnabled(true);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);

    // Subscribing before the request means an announcement raised while it runs already finds the
    // page. Both subscriptions end in viewWillDisappear, so a hidden page gets no notices.
    m_personData = observe<PersonInfoViewController>(self(), CircleNotifications::kGetPersonData,
                                                     &PersonInfoViewController::getPersonData);
    m_failed = observe<PersonInfoViewController>(self(), CircleNotifications::kRequestFailed,
                                                 &PersonInfoViewController::requestFailed);
    auto model = LoadMessageModel::sharedModel();
    model->setCanReaload(true);
    model->selectBlogDataWithUid(m_uid);
}

void PersonInfoViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(true);
    m_personData.cancel();
    m_failed.cancel();
}

void PersonInfoViewController::getPersonData() {
    // Both lists are replaced whole on each notice, never merged.
    m_contentArr = LoadMessageModel::sharedModel()->personMessageArr();
    m_rows = LoadDataModel::dataModel()->DataMessageArr(m_contentArr, {}, {});
    // Toggles the no-data label before the reload; reloadtab itself reloads only when the list is
    // empty.
    reloadtab();
    core::Log::line(kLoadedLog);
    m_table->reloadData();
    hideWait();
    endRefreshing();

    // Without reach the flag stays set, so a later notice tries again; with reach the network load
    // runs once per page.
    if (m_isFirstLoad && circleCanReach()) {
        LoadMessageModel::loadDataWithType(0, m_uid);
        m_isFirstLoad = false;
    }
    // The newest row's poster replaces the name and head picture the opener gave.
    if (!m_rows.empty()) {
        const WFMessageBody& newest = m_rows.front()->messageBody();
        readCover();
        m_headerView->nameLb->setText(newest.posterNick);
        ImageDownloader::shared().setBackgroundImage(m_headerView->iconBtn, ui::ControlState::Normal,
                                                     PostPhotos::address(newest.posterImgstr),
                                                     CirclePictures::named(CirclePictures::kHeadPlaceholder));
        loadCover();
    }
}

// Ends the pull and the wait but keeps the rows already shown.
void PersonInfoViewController::requestFailed() {
    endRefreshing();
    hideWait();
    m_table->reloadData();
}

void PersonInfoViewController::reloadtab() {
    if (m_contentArr.empty()) {
        m_table->reloadData();
        // Inserted at index 0 so it sits beneath the table's other subviews.
        m_table->insertSubview(m_noDataLabel, 0);
    } else {
        m_noDataLabel->removeFromSuperview();
    }
}

void PersonInfoViewController::endRefreshing() {
    if (auto header = m_table->headerRefresh()) header->endRefreshing();
    if (auto footer = m_table->footerRefresh()) footer->endRefreshing();
}

void PersonInfoViewController::hideWait() {
    if (m_hud) m_hud->hide(true);
}

// Waits kRefreshDelay (0.5 s), then checks reach at firing time: the circle reach when
// needsSession is set, otherwise only a non-zero network status. Without reach it only ends the
// pull spinners. The handle is kept so the destructor can cancel it.
void PersonInfoViewController::refreshLater(int type, bool needsSession) {
    std::weak_ptr<PersonInfoViewController> weak = self();
    m_timers.push_back(
        core::RunLoop::current().after(core::seconds(kRefreshDelay), [weak, type, needsSession] {
            auto page = weak.lock();
            if (!page) return;
            const bool reachable =
                needsSession ? circleCanReach() : currentUser()->connection().networkStatus != 0;
            if (!reachable) {
                page->endRefreshing();
                return;
            }
            LoadMessageModel::sharedModel()->setCanReaload(true);
            LoadMessageModel::loadDataWithType(type, page->m_uid);
        }));
}

void PersonInfoViewController::headerRereshing() {
    // Same load type as the first load, and it needs the circle reach.
    refreshLater(0, true);
}

void PersonInfoViewController::footerRereshing() {
    // Type 1 needs only a network status.
    refreshLater(1, false);
}

void PersonInfoViewController::clickHeadImg() {
    auto nav = navigationController();
    // The own page opens the personal centre without any reach check; another person's card needs
    // the circle reach.
    if (m_uid == currentUser()->identity().uid) {
        Screens::shared().personalCentre(nav);
        return;
    }
    if (!circleCanReach()) {
        Toast::makeToastOnKeyWindow("无法连接到服务器", 1.0, "center");
        return;
    }
    Screens::shared().personCard(nav, m_uid);
}

void PersonInfoViewController::openPost(std::size_t row) {
    // Paths past the rows are ignored. Interaction stays off until viewWillAppear runs on the way
    // back.
    if (row >= m_rows.size()) return;
    auto detail = DetailViewController::create();
    detail->setShuoshuo(m_rows[row]);
    view()->setUserInteractionEnabled(false);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

// Comes from a picture cell and, unlike a row tap, opens the post without a reach check.
void PersonInfoViewController::showBolgDetailWith(const ui::IndexPath& index) {
    if (index.row >= 0) openPost(static_cast<std::size_t>(index.row));
}

void PersonInfoViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (!circleCanReach()) {
        Toast::makeToastOnKeyWindow("无法连接到服务器", 1.0, "center");
        return;
    }
    if (indexPath.row >= 0) openPost(static_cast<std::size_t>(indexPath.row));
}

int PersonInfoViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_contentArr.size());
}

std::optional<double> PersonInfoViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath& indexPath) {
    // A path without a built row gets zero height.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_rows.size()) return 0.0;
    return rowHeight(*m_rows[indexPath.row]);
}

// Posts with files get a picture cell, which receives the page as its delegate and its path so
// that its taps come back through showBolgDetailWith; other posts get a text cell. Each kind is
// reused from the table when possible, else created.
std::shared_ptr<ui::TableViewCell>
PersonInfoViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const MessageDO& post = m_contentArr.at(indexPath.row);
    const TimelineText::Badge badge = frdlyDay(post.postTime);
    const bool hide = shouldHide(indexPath);
    std::shared_ptr<ui::TableViewCell> cell;
    if (!post.postFiles.empty()) {
        auto row = std::dynamic_pointer_cast<SCircleTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(SCircleTableViewCell::kReuseIdentifier));
        if (!row) row = SCircleTableViewCell::create();
        row->picUrlArray = post.postFiles;
        row->content->setRawText(post.postContent);
        row->dayLabel->setText(badge.day);
        row->monthLabel->setText(badge.month);
        row->delegate = self();
        row->index = indexPath;
        row->dayLabel->setHidden(hide);
        row->monthLabel->setHidden(hide);
        row->setNeedsLayout();
        cell = row;
    } else {
        auto row = std::dynamic_pointer_cast<STTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(STTableViewCell::kReuseIdentifier));
        if (!row) row = STTableViewCell::create();
        row->content()->setRawText(post.postContent);
        row->dayLabel->setText(badge.day);
        row->monthlabel->setText(badge.month);
        row->dayLabel->setHidden(hide);
        row->monthlabel->setHidden(hide);
        row->setNeedsLayout();
        cell = row;
    }
    // No highlight; a tap opens the post directly.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

} // namespace school
