// The message home's table: the header with the banner and the category buttons, a section
// per category with its three newest notices, and what a tap on a row does.

#include "common/images/ImageDownloader.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "home/FirstPageTableViewCell.h"
#include "home/HomePageModel.h"
#include "home/HomePageViewController.h"
#include "home/NoticeActions.h"
#include "home/NoticeTables.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace school {

namespace {

constexpr int kSections = 5;
constexpr std::size_t kRowsShown = 3;
constexpr double kHeaderHeight = 35.0;
constexpr double kButtonHeight = 60;
const ui::Color kLineColor = ui::Color::rgb(220, 220, 220);

const char* const kButtonImages[] = {"", "ic_xuexun_unchecked.png", "ic_application_unchecked.png",
                                     "ic_school_unchecked.png", "ic_dalrun_unchecked.png"};

std::shared_ptr<ui::View> line(const ui::Rect& frame) {
    auto view = ui::View::create(frame);
    view->setBackgroundColor(kLineColor);
    return view;
}

double screenWidth() {
    return ui::Screen::main().size().width;
}

} // namespace

void HomePageViewController::initTableView() {
    const ui::Size screen = ui::Screen::main().size();
    m_tabelView = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 49},
                                                  ui::TableViewStyle::Grouped);
    m_tabelView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tabelView->setDelegate(sharedAs<HomePageViewController>());
    m_tabelView->setDataSource(sharedAs<HomePageViewController>());
    view()->addSubview(m_tabelView);
}

void HomePageViewController::creatTableViewHeadView() {
    const double w = screenWidth();
    const double b = w / 320 * 95;
    auto header = ui::View::create({0, 0, w, b + 65});
    header->setBackgroundColor(ui::Color::white());

    m_bannerView = std::make_shared<ui::CarouselView>(ui::Rect{0, 0, w, b});
    m_bannerView->setPlaceholderImage(graphics::Image::named("bg_banner.png"));
    m_bannerView->setDelegate(sharedAs<HomePageViewController>());
    m_bannerView->setImageContentMode(ui::ContentMode::ScaleAspectFill);
    m_bannerView->pageControl()->setCurrentPageIndicatorTintColor(ui::Color::white());
    m_bannerView->pageControl()->setPageIndicatorTintColor(ui::Color::rgb(154, 154, 154, 0.5));
    m_bannerView->setImageLoader([](const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
        ImageDownloader::shared().setImage(view, url, graphics::Image::named("bg_banner.png"));
    });
    // The answer may have come before the header was made.
    if (!m_bannerPicUrl.empty()) m_bannerView->setImageURLs(m_bannerPicUrl);
    header->addSubview(m_bannerView);
    header->addSubview(line({0, b + 64.5, w, 0.5}));

    const int first = showsStudentNews() ? 1 : 2;
    const double buttonWidth = w / (5 - first);
    for (int category = first; category <= 4; ++category)
        header->addSubview(categoryButton(category, buttonWidth * (category - first), buttonWidth, b));
    m_tabelView->setTableHeaderView(header);
}

std::shared_ptr<ui::View> HomePageViewController::categoryButton(int category, double x, double width,
                                                                 double y) {
    auto button = ui::Button::create(ui::ButtonType::Custom, {x, y, width, kButtonHeight});
    button->setBackgroundColor(ui::Color::white());
    button->setTag(category);
    button->setImage(graphics::Image::named(kButtonImages[category]));
    button->setImageEdgeInsets({5, width / 2 - 16, 20, width / 2 - 16});
    auto name = ui::Label::create({0, 40, width, 20});
    name->setText(m_nameArr[static_cast<std::size_t>(category)]);
    name->setFont(ui::Font::systemFont(14));
    name->setTextAlignment(ui::TextAlignment::Center);
    button->addSubview(name);
    std::weak_ptr<HomePageViewController> weak = sharedAs<HomePageViewController>();
    button->addAction(ui::ControlEvent::TouchUpInside, [weak, category](ui::Control&) {
        if (auto self = weak.lock()) self->goSubPage(category);
    });
    return button;
}

std::vector<NewMenuDO>* HomePageViewController::listOfSection(int section) const {
    return m_model->listOfCategory(section);
}

int HomePageViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(m_nameArr.size());
}

int HomePageViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (section == 1 && !showsStudentNews()) return 0;
    const auto* list = listOfSection(section);
    return list ? static_cast<int>(std::min(list->size(), kRowsShown)) : 0;
}

std::optional<double> HomePageViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> HomePageViewController::heightForHeaderInSection(ui::TableView&, int section) {
    if (section == 0 || (section == 1 && !showsStudentNews())) return 0.1;
    return kHeaderHeight;
}

std::optional<double> HomePageViewController::heightForFooterInSection(ui::TableView&, int section) {
    if (section == kSections - 1) return 0.001;
    if (section == 1 && !showsStudentNews()) return 0.1;
    return 17.0;
}

std::shared_ptr<ui::View> HomePageViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (section == 0 || (section == 1 && !showsStudentNews())) return nullptr;
    const double w = screenWidth();
    const auto index = static_cast<std::size_t>(section);
    auto header = ui::View::create({0, 0, w, kHeaderHeight});
    header->setBackgroundColor(ui::Color::white());
    header->addSubview(line({0, 0, w, 0.5}));
    header->addSubview(line({0, 34.5, w, 0.5}));
    auto icon = ui::ImageView::create({11, 8, 4, 21});
    icon->setImage(graphics::Image::named(m_imageArr[index]));
    header->addSubview(icon);
    auto name = ui::Label::create({28, 3, 40, 30});
    name->setFont(ui::Font::systemFont(16));
    name->setText(m_nameArr[index]);
    header->addSubview(name);
    // The dot looks at every notice of the category, not only the three shown.
    auto dot = ui::View::create({66, 15, 6, 6});
    dot->setBackgroundColor(ui::Color::rgb(255, 0, 0));
    dot->setCornerRadius(3.0);
    const auto* list = listOfSection(section);
    dot->setHidden(!(list && category(*list)));
    header->addSubview(dot);
    auto next = ui::ImageView::create({w - 20, 10, 7, 16});
    next->setImage(graphics::Image::named("first_next"));
    header->addSubview(next);
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, w, kHeaderHeight});
    button->setTag(section);
    std::weak_ptr<HomePageViewController> weak = sharedAs<HomePageViewController>();
    button->addAction(ui::ControlEvent::TouchUpInside, [weak, section](ui::Control&) {
        if (auto self = weak.lock()) self->goSubPage(section);
    });
    header->addSubview(button);
    return header;
}

std::shared_ptr<ui::TableViewCell>
HomePageViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const char* identifier = indexPath.section == 3 ? "cell" : "kcell";
    auto cell = std::dynamic_pointer_cast<FirstPageTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = std::make_shared<FirstPageTableViewCell>(identifier);
    const auto* list = listOfSection(indexPath.section);
    if (!list || static_cast<std::size_t>(indexPath.row) >= list->size()) return cell;
    cell->fill((*list)[static_cast<std::size_t>(indexPath.row)]);
    const double w = screenWidth();
    cell->line->setFrame(indexPath.row == 2 ? ui::Rect{0, 64.5, w, 0.5} : ui::Rect{10, 64.5, w - 10, 0.5});
    cell->line->setHidden(false);
    return cell;
}

void HomePageViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                     const ui::IndexPath& indexPath) {
    auto* list = listOfSection(indexPath.section);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (!list || row >= list->size()) return;
    const NewMenuDO notice = (*list)[row];
    if (notice.deleteAfterOpen.intValue() == 1) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(row));
        NoticeTables::deleteNotice(notice.ID);
    }
    if (NoticeTables::markRead(notice.ID))
        setNoticeDot(Util::getCurrentUserInfo()->unread().unReadPullCount != 0);
    tableView.reloadData();
    if (auto nav = navigationController()) NoticeActions::perform(notice, *nav, NoticeActions::Page::Home);
    tableView.deselectRowAtIndexPath(indexPath, true);
}

} // namespace school
