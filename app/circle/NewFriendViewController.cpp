/*
 * Shows the circle feed: a table under a header with the cover and head picture, and a label for
 * an empty feed. LoadMessageModel supplies the rows through its delegate calls. A successful load
 * either rebuilds the rows or appends an older page, and loading is kept off while a post is being
 * sent (m_isSending) so its row is not dropped. Header and footer pulls ask the model after a
 * delay. Notifications reload the model or edit single rows by post id. While the page is visible,
 * a repeating timer slides an offline banner in or out. Rows are found by post id through
 * rowOfPost, which also accepts a temporary id returned as a number.
 */
#include "circle/NewFriendViewController.h"

#include "circle/CircleIds.h"
#include "circle/CirclePages.h"
#include "circle/PostNoticeInfo.h"
#include "circle/TableHeaderView.h"
#include "circle/YMButton.h"
#include "circle/YMTableViewCell.h"
#include "circle/YMTextData.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/CurrentUser.h"
#include "common/session/Notifications.h"
#include "common/widgets/OfflineBanner.h"
#include "common/widgets/TabBarDots.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Status bar (20) plus navigation bar (44); the table starts below both.
constexpr double kFeedTopBars = 64;
constexpr double kFeedNavigationBar = 44;
constexpr double kFeedStatusBar = 20;
constexpr double kFeedTabBar = 49;
constexpr int kFeedCircleTabIndex = 3;

// The items of a list from a position on.
template <class T> std::vector<T> tailOf(const std::vector<T>& list, std::size_t from) {
    // The start is clamped to the size, so a position past the end gives an empty list; for
    // example, from 7 in a list of 5 gives nothing.
    return {list.begin() + static_cast<std::ptrdiff_t>(std::min(from, list.size())), list.end()};
}

} // namespace

NewFriendViewController::NewFriendViewController() = default;

NewFriendViewController::~NewFriendViewController() {
    // The timer's callback holds only a weak pointer, but it is stopped here so it fires no more.
    stopNetworkCheck();
    core::Log::line("移除动态通知");
}

void NewFriendViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(ui::Color::white());
    m_canDelete = true;
    m_isSending = false;
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();

    auto add = ui::Button::create(ui::ButtonType::Custom, {0, 0, 25, 25});
    add->setBackgroundImage(graphics::Image::named(kAddPostPicture));
    add->setTag(kAddPostTag);
    add->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->nextPage();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(add));

    makeTable();
    // The loading HUD stays until a page arrives, a load fails, a request times out, or the
    // network check finds the device offline.
    waitViewShow();

    // Two notification names that differ by one letter: kUpdateDatasource reloads everything from
    // the model, while kUpdataDatasource edits single rows from its userInfo.
    m_updateSubscription =
        observe(weak, Notifications::kUpdateDatasource, &NewFriendViewController::updateDatasource);
    m_changeSubscription = observe(weak, Notifications::kUpdataDatasource,
                                   &NewFriendViewController::updataDatasourceNotification);
    // A failed praise or comment list after a good page still ends the pull and the wait.
    m_timedOutSubscription =
        observe(weak, Notifications::kRequestTimedOut, &NewFriendViewController::requestTimedOut);

    auto model = LoadMessageModel::sharedModel();
    // Turned on so the first page that arrives builds the rows.
    model->setCanReaload(true);
    model->setDelegate(sharedAs<NewFriendViewController>());
    // The same three calls that updateDatasource makes.
    model->selectBlogDataWithUid("");
    model->selectZanData();
    model->selectPingLun();

    m_tableView
        ->addHeaderRefresh([weak] {
            if (auto self = weak.lock()) self->headerRereshing();
        })
        ->setHeight(kHeadRefreshHeight);
    m_tableView->addFooterRefresh([weak] {
        if (auto self = weak.lock()) self->footerRereshing();
    });
    reloadtab();
}

void NewFriendViewController::makeTable() {
    const ui::Size screen = ui::Screen::main().size();
    const double width = view()->bounds().width();
    // The height leaves out the navigation bar, tab bar and status bar (113 in all); for example,
    // a view 667 high gives a table 554 high.
    const double height = view()->bounds().height() - kFeedNavigationBar - kFeedTabBar - kFeedStatusBar;
    m_tableView =
        std::make_shared<ui::TableView>(ui::Rect{0, kFeedTopBars, width, height}, ui::TableViewStyle::Plain);
    m_tableView->setBackgroundColor(ui::Color::clear());
    m_tableView->setSeparatorInset({});
    m_tableView->setDataSource(sharedAs<NewFriendViewController>());
    m_tableView->setDelegate(sharedAs<NewFriendViewController>());

    // The header keeps a 320:200 ratio minus 10; a screen 320 wide gives 190, and one 375 wide
    // gives 224.375.
    m_header = TableHeaderView::initWithFrame({0, 0, screen.width, screen.width / 320 * 200 - 10});
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    m_header->changeBackgroundImageBlock = [weak](TableHeaderView&) {
        if (auto self = weak.lock()) self->changeBackgroundImage();
    };
    m_header->clickHeadImgBlock = [weak](TableHeaderView&) {
        if (auto self = weak.lock()) self->clickHeadImg();
    };
    m_header->iconBorder->setBackgroundColor(ui::Color::rgb(236, 236, 236, 1));
    m_coverIndicator = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::WhiteLarge);
    m_coverIndicator->setFrame({0, 0, 50, 50});
    m_coverIndicator->setColor(ui::Color::lightGray());
    m_coverIndicator->setHidesWhenStopped(true);
    const ui::Rect hb = m_header->bounds();
    // Centred across the header and 25 above its middle.
    m_coverIndicator->setCenter({hb.width() * 0.5, hb.height() * 0.5 - 25});
    m_header->addSubview(m_coverIndicator);
    m_tableView->setTableHeaderView(m_header);

    // Placed at 240/320 of the screen width; 240 on a screen 320 wide.
    m_emptyLabel = std::make_shared<ui::Label>(ui::Rect{0, screen.width / 320 * 240, screen.width, 34});
    m_emptyLabel->setText(kEmptyText);
    m_emptyLabel->setFont(ui::Font::systemFont(15));
    m_emptyLabel->setTextAlignment(ui::TextAlignment::Center);
    m_emptyLabel->setTextColor(ui::Color::rgb(182, 178, 178, 1));
    // Only the table is added here; reloadtab inserts the empty label into the table when there
    // are no rows.
    view()->addSubview(m_tableView);
}

void NewFriendViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    m_tableView->reloadData();
    // m_index is set when a detail page is pushed; on return the table scrolls to that row if it
    // still exists, and the path is cleared so this happens only once.
    if (m_index) {
        if (rowAt(m_index))
            m_tableView->scrollToRowAtIndexPath(*m_index, ui::TableViewScrollPosition::Top, true);
        m_index.reset();
    }
    // Lets the add button open the compose page again.
    m_isPressed = false;
    auto user = currentUser();
    // A user without a cover or a head picture of their own keeps the header's pictures.
    if (auto cover = user->coverImageView()->image()) m_header->backgroundView->setImage(cover);
    if (auto head = user->iconImageView()->image()) m_header->iconBtn->setBackgroundImage(head);
    // The nickname is shown when it is set, otherwise xm.
    m_header->nameLb->setText(user->identity().nickname.empty() ? user->identity().xm
                                                                : user->identity().nickname);
    // Stopped again in viewWillDisappear and in the destructor; startNetworkCheck does not create
    // a second timer.
    startNetworkCheck();
}

void NewFriendViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    endRefreshing();
    stopNetworkCheck();
}

// --- The feed

void NewFriendViewController::reloadtab() {
    if (!m_tableView) return;
    if (m_tableDataSource.empty()) {
        // Inserted at index 0, behind the rows, and only when it is not already in the table.
        if (m_emptyLabel->superview() != m_tableView.get()) m_tableView->insertSubview(m_emptyLabel, 0);
    } else {
        m_emptyLabel->removeFromSuperview();
    }
}

void NewFriendViewController::reloadRows() {
    m_tableView->reloadData();
    reloadtab();
}

void NewFriendViewController::hideBadge() {
    auto user = currentUser();
    user->unread().unReadBlogCount = 0;
    // The count is saved as text.
    core::Log::failed(foundation::UserDefaults::standard().setObject(
        "unReadBlogCount", Value(format("%lu", user->unread().unReadBlogCount))));
    if (auto tabs = tabBarController()) hideBadgeOnItemIndex(*tabs->tabBar(), kFeedCircleTabIndex);
}

void NewFriendViewController::headerRereshing() {
    hideBadge();
    // A header pull asks for type 0 and clears the badge; a footer pull asks for type 1.
    pullStep(true, 0);
}

void NewFriendViewController::footerRereshing() {
    pullStep(false, 1);
}

void NewFriendViewController::pullStep(bool header, int type) {
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    // The work runs after kPullDelay; through the weak pointer, a controller that is gone by then
    // does nothing.
    core::performAfter(shared_from_this(), core::seconds(kPullDelay), [weak, header, type] {
        auto self = weak.lock();
        if (!self) return;
        auto control = header ? self->m_tableView->headerRefresh() : self->m_tableView->footerRefresh();
        auto user = currentUser();
        auto model = LoadMessageModel::sharedModel();
        // Offline or without a session, the pull just ends.
        if (user->connection().networkStatus == 0 || user->ssid().empty()) {
            if (control) control->endRefreshing();
            return;
        }
        // A post on its way keeps its row: a rebuild now would drop it.
        if (self->m_isSending) {
            // Turning reloading off also makes loadCircleDataSucess ignore pages that were already
            // requested.
            model->setCanReaload(false);
            if (control) control->endRefreshing();
            return;
        }
        model->setCanReaload(true);
        LoadMessageModel::loadDataWithType(type, "");
    });
}

void NewFriendViewController::loadCircleDataSucess() {
    auto model = LoadMessageModel::sharedModel();
    // While reloading is off, an arriving page is ignored, and the HUD and any running pull stay
    // as they are.
    if (!model->canReaload()) return;
    auto builder = LoadDataModel::dataModel();
    const auto& page = model->appendedPage();
    // A page of older posts that follows the rows built so far adds its own rows only.
    if (page && page->read == m_rowsRead && page->messages == m_postsTaken) {
        const auto rows = builder->DataMessageArr(tailOf(model->messageArr(), page->messages),
                                                  tailOf(model->praiseArr(), page->praisers),
                                                  tailOf(model->replyArr(), page->replies));
        m_tableDataSource.insert(m_tableDataSource.end(), rows.begin(), rows.end());
    } else {
        m_tableDataSource =
            builder->DataMessageArr(model->messageArr(), model->praiseArr(), model->replyArr());
        m_rowsRead = model->feedReads();
    }
    // Set after both kinds of build, so the next page can be checked against it.
    m_postsTaken = model->messageArr().size();
    core::Log::line("数据合并完成");
    waitViewHide();
    if (!m_tableView) return;
    reloadRows();
    // Ends only the pull that is running, header first.
    endRunningPull();
}

void NewFriendViewController::loadCircleDataFile() {
    endRefreshing();
    waitViewHide();
}

void NewFriendViewController::requestTimedOut() {
    endRefreshing();
    waitViewHide();
}

void NewFriendViewController::updateDatasource() {
    auto model = LoadMessageModel::sharedModel();
    model->setCanReaload(true);
    model->selectBlogDataWithUid("");
    model->selectZanData();
    model->selectPingLun();
}

void NewFriendViewController::updataDatasourceNotification(const foundation::Notification& note) {
    const Value& info = note.userInfo;
    // A missing or non-text key gives an empty string; notiId is read with stringValue, so an id
    // that is not text still matches.
    const std::string type = info["notiType"].isText() ? info["notiType"].text() : std::string();
    const std::string own = currentUser()->identity().uid;
    const std::string postId = info["notiId"].isNothing() ? std::string() : info["notiId"].stringValue();
    const std::string value = info["notiInfo"].isText() ? info["notiInfo"].text() : std::string();
    // Icon and nickname changes are applied to the user's own rows only.
    if (type == "changIcon" || type == "changNick") {
        for (auto& row : m_tableDataSource) {
            WFMessageBody& body = row->messageBody();
            if (body.posterUid != own) continue;
            if (type == "changIcon")
                body.posterImgstr = value;
            else
                body.posterNick = value;
        }
    } else if (type == "reply" || type == "praise") {
        // The detail page changed the post it was given: this row itself when it was opened
        // from here, else (opened from one person's page) a post of its own, which takes the
        // praise or the comments the notice carries. Either way the row is measured again and
        // stays the object a detail page may hold.
        if (auto row = rowOfPost(postId)) {
            YMTextData& data = *m_tableDataSource[*row];
            PostNoticeInfo::apply(info["notiInfo"], data.messageBody());
            data.setMessageBody(data.messageBody());
            // All three heights are measured again at the screen width.
            const auto width = static_cast<float>(ui::Screen::main().size().width);
            data.unFoldShuoHeight = data.calculateShuoshuoHeightWithWidth(width, true);
            data.replyHeight = data.calculateReplyHeightWithWidth(width);
            data.favourHeight = data.calculateFavourHeightWithWidth(width);
        }
    } else if (type == "delete") {
        // Only the first matching row is removed.
        if (auto row = rowOfPost(postId))
            m_tableDataSource.erase(m_tableDataSource.begin() + static_cast<std::ptrdiff_t>(*row));
    }
    // Every notice type ends with a reload, even one that changed nothing.
    if (m_tableView) reloadRows();
}

// --- The offline banner

bool NewFriendViewController::hasCheckTimer() const {
    return m_timer && m_timer->isValid();
}

void NewFriendViewController::startNetworkCheck() {
    // A timer that is still valid is kept, so repeated appearances never stack timers.
    if (hasCheckTimer()) return;
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    m_timer = core::Timer::scheduled(core::seconds(kNetworkCheckInterval), true, weak_from_this(),
                                     [weak](core::Timer&) {
                                         if (auto self = weak.lock()) self->checkNetWork();
                                     });
}

void NewFriendViewController::stopNetworkCheck() {
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
}

void NewFriendViewController::checkNetWork() {
    auto root = view();
    const bool shown = m_tip && m_tip->superview() == root.get();
    auto table = m_tableView;
    const double h = OfflineBanner::kHeight;
    // Any status other than 0 counts as online. The banner slides up out of view while the table
    // moves up and grows by the same height; m_tip is cleared at once, so the next time the device
    // is offline a new banner is made.
    if (AppEnvironment::current().reachability()->currentStatus() != 0) {
        if (!shown) return;
        auto tip = m_tip;
        m_tip.reset();
        ui::View::animate(
            0,
            [tip, table, h] {
                tip->setFrame(tip->frame().offsetBy(0, -h));
                const ui::Rect f = table->frame();
                table->setFrame({f.x(), f.y() - h, f.width(), f.height() + h});
            },
            [tip](bool) { tip->removeFromSuperview(); });
        return;
    }
    // On every offline tick the HUD is hidden and any running pull ends, even when the banner is
    // already shown.
    waitViewHide();
    endRunningPull();
    if (shown) return;
    // The banner starts at y 20 and slides down by its height over half a second, while the table
    // moves down and shrinks by the same height.
    m_tip = OfflineBanner::create(root->bounds().width());
    m_tip->setFrame({0, kFeedStatusBar, root->bounds().width(), h});
    root->addSubview(m_tip);
    auto tip = m_tip;
    ui::View::animate(0.5, [tip, table, h] {
        tip->setFrame(tip->frame().offsetBy(0, h));
        const ui::Rect f = table->frame();
        table->setFrame({f.x(), f.y() + h, f.width(), f.height() - h});
    });
}

// --- Table

int NewFriendViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_tableDataSource.size());
}

std::shared_ptr<ui::TableViewCell>
NewFriendViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YMTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(YMTableViewCell::kReuseIdentifier));
    std::weak_ptr<NewFriendViewController> weak = sharedAs<NewFriendViewController>();
    // Targets are attached only to new cells, so a reused cell never gets the same action twice.
    if (!cell) {
        cell = YMTableViewCell::initWithStyle(ui::TableViewCellStyle::Default,
                                              YMTableViewCell::kReuseIdentifier);
        // The buttons carry their row: the actions read it at the tap.
        cell->favourBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->favourAction(static_cast<YMButton&>(sender));
        });
        cell->replyBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->replyAction(static_cast<YMButton&>(sender));
        });
        cell->deleteBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->deleteAction(static_cast<YMButton&>(sender));
        });
    }
    // Reassigned on every use, because a reused cell may have shown another row.
    cell->favourBtn->appendIndexPath = indexPath;
    cell->replyBtn->appendIndexPath = indexPath;
    cell->deleteBtn->appendIndexPath = indexPath;
    cell->setDelegate(std::static_pointer_cast<cellDelegate>(sharedAs<NewFriendViewController>()));
    cell->idx = indexPath;
    // A path out of range leaves the cell with whatever it showed before.
    if (auto row = rowAt(indexPath)) cell->setYMViewWith(m_tableDataSource[*row]);
    return cell;
}

std::optional<double> NewFriendViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                       const ui::IndexPath& indexPath) {
    const auto row = rowAt(indexPath);
    // A row that does not exist gets height 0.
    if (!row) return 0.0;
    return YMTableViewCell::heightForRow(*m_tableDataSource[*row]);
}

void NewFriendViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (!canReach()) {
        noConnectionToast();
        return;
    }
    const auto row = rowAt(indexPath);
    if (!row) return;
    // The row is unfolded before the sent check, so even an unsent row is changed; only a sent
    // post (state "1") opens its detail page.
    m_tableDataSource[*row]->foldOrNot = false;
    if (m_tableDataSource[*row]->messageBody().isSuccess != "1") return;
    pushDetail(*row);
}

// --- Helpers

void NewFriendViewController::waitViewShow() {
    // At most one HUD at a time; waitViewHide clears it so a later call can show it again.
    if (m_HUD) return;
    m_HUD = ui::ProgressHUD::showHUDAddedTo(*view(), true);
    m_HUD->setLabelText("加载中...");
    m_HUD->setColor(ui::Color::black().withAlpha(0.4));
}

void NewFriendViewController::waitViewHide() {
    if (!m_HUD) return;
    m_HUD->hide(true);
    m_HUD.reset();
}

void NewFriendViewController::endRefreshing() {
    if (!m_tableView) return;
    // Ends both pulls, unlike endRunningPull.
    if (auto header = m_tableView->headerRefresh()) header->endRefreshing();
    if (auto footer = m_tableView->footerRefresh()) footer->endRefreshing();
}

void NewFriendViewController::endRunningPull() {
    if (!m_tableView) return;
    auto header = m_tableView->headerRefresh();
    auto footer = m_tableView->footerRefresh();
    // Ends at most one pull: the header if it is refreshing, otherwise the footer.
    if (header && header->isRefreshing())
        header->endRefreshing();
    else if (footer && footer->isRefreshing())
        footer->endRefreshing();
}

bool NewFriendViewController::canReach() const {
    auto user = currentUser();
    return user->connection().networkStatus != 0 && !user->ssid().empty();
}

void NewFriendViewController::noConnectionToast() const {
    Toast::makeToastOnKeyWindow(std::string(kNoConnection), 1.0, "center");
}

std::optional<std::size_t> NewFriendViewController::rowOfPost(const std::string& postId) const {
    // A linear scan that returns the first matching row.
    for (std::size_t i = 0; i < m_tableDataSource.size(); ++i)
        if (sameFeedPost(m_tableDataSource[i]->messageBody().postId, postId)) return i;
    return std::nullopt;
}

bool NewFriendViewController::sameFeedPost(const std::string& a, const std::string& b) {
    // The cache gives a temporary id back as a number ("-0512345" as "-512345").
    return a == b || sameNumericId(a, b);
}

std::optional<std::size_t> NewFriendViewController::rowAt(const std::optional<ui::IndexPath>& path) const {
    // A missing path, a negative row or a row past the end gives no row.
    if (!path || path->row < 0 || static_cast<std::size_t>(path->row) >= m_tableDataSource.size())
        return std::nullopt;
    return static_cast<std::size_t>(path->row);
}

void NewFriendViewController::remember(std::size_t row) {
    // The feed uses section 0 only.
    m_index = ui::IndexPath{0, static_cast<int>(row)};
}

void NewFriendViewController::pushDetail(std::size_t row) {
    // The detail page gets the row object itself, and the row is remembered so viewWillAppear can
    // scroll back to it.
    CirclePages::detail(navigationController(), m_tableDataSource[row]);
    remember(row);
}

} // namespace school
