/*
 * Shows one group's card: a first section with its picture, name and type, and a second section
 * with its members. What is on screen comes from the GPInfo row cached for the group. Its GPInfo
 * column holds the packed group record and GPMlist the packed member list; selectGPData reads them
 * into m_groupIcon, m_groupName, m_groupType and m_listArray, then calls the base's requestOnce.
 * The member answer in sendRequest writes the new list to the cache, copies it into m_listArray
 * and reads the cache again. getGroupInfo fetches and stores the group record and chains
 * getgmList, which asks for the members through the base's request().
 */
#include "contacts/gmlistViewController.h"

#include "common/images/ImageDownloader.h"
#include "common/navigation/Screens.h"
#include "common/requests/QueryCtgInfoRequest.h"
#include "common/requests/QueryCtgNumRequest.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/UserTypeView.h"
#include "common/widgets/ViewHelpers.h"
#include "contacts/RosterNames.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace school {

using foundation::Value;

namespace {

// Side of the group picture; it is applied again after the download, which may change the image
// view's size.
constexpr double kPictureSide = 45;
const ui::Color kLineColour = ui::Color::rgb(220, 220, 220);

} // namespace

std::shared_ptr<gmlistViewController> gmlistViewController::initWithGPID(const std::string& gpid) {
    auto page = std::make_shared<gmlistViewController>(gpid);
    // The cache is read, and the opening's request sent, before the page's view exists.
    page->selectGPData(Value(gpid));
    return page;
}

gmlistViewController::gmlistViewController(std::string gpid)
    : RosterListViewController({"群资料", "", ""}, "xm"), m_gpid(std::move(gpid)) {
    setTitle("群资料");
}

void gmlistViewController::viewDidLoad() {
    // Not the roster's: the page read its cache when it was made.
    ui::ViewController::viewDidLoad();
    setTitle(texts().title);
    view()->setBackgroundColor(backgroundColor());
    makeTable();
    setupRefresh();
}

void gmlistViewController::selectGPData(const Value& id) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (db) {
        // The id goes through describe() and integerValueOfText, so an id given as text and one
        // given as a number find the same row.
        auto rows = db->query("SELECT * FROM GPInfo WHERE id=?",
                              {Value(foundation::integerValueOfText(id.describe()))});
        // With no database or no cached row, the fields keep their values and the current
        // m_listArray is used below.
        if (rows && !rows->empty()) {
            const Value& row = rows->front();
            const Value info =
                row["GPInfo"].isData() ? DataPacker::dataUnpack(row["GPInfo"].data()) : Value();
            m_groupIcon = info["icon"];
            m_groupName = info["name"];
            m_groupType = info["type"];
            const Value members =
                row["GPMlist"].isData() ? DataPacker::dataUnpack(row["GPMlist"].data()) : Value();
            m_listArray.assign(members.items().begin(), members.items().end());
        }
    }
    // The members are copied into one array Value for RosterNames.
    Value members{foundation::Array{}};
    for (const Value& member : m_listArray)
        members.append(member);
    RosterNames::remember(members, RosterNames::Maps::FullNames);
    // Before the view loads there is no table to reload.
    if (listtable()) listtable()->reloadData();
    requestOnce();
}

void gmlistViewController::insertGPInfo(const Value& id, const Value& gpInfo) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return;
    // An upsert of the record alone: the members cached with it stay until their own answer.
    core::Log::failed(
        db->run("INSERT INTO GPInfo (id,GPInfo) VALUES (?,?) ON CONFLICT(id) DO UPDATE SET "
                "GPInfo=excluded.GPInfo",
                {Value(foundation::integerValueOfText(id.describe())), Value(DataPacker::dataPack(gpInfo))}));
}

// An UPDATE only: until insertGPInfo has made the group's row, the member list is not stored at
// all.
void gmlistViewController::insertGPMlist(const Value& list, const Value& gpid) {
    const auto db = Util::getCurrentUserInfo()->db;
    if (!db) return;
    core::Log::failed(
        db->run("update GPInfo set GPMlist=? WHERE id=?",
                {Value(DataPacker::dataPack(list)), Value(foundation::integerValueOfText(gpid.describe()))}));
}

void gmlistViewController::getGroupInfo() {
    const QueryCtgInfoRequest request{Util::getCurrentUserInfo()->ssid(),
                                      foundation::integerValueOfText(m_gpid)};
    sendRosterRequest(request,
                      [](const QueryCtgInfoRequest::Answer& answer, RosterListViewController* screen) {
                          if (answer.err != 0) return AfterAnswer::Keep;
                          // The member request starts on any err 0, even when the record has no id
                          // and is not stored, as long as the page still exists.
                          if (screen) static_cast<gmlistViewController*>(screen)->getgmList();
                          // A record without its id could not be found again.
                          if (answer.data.isDictionary() && !answer.data["id"].isNil())
                              insertGPInfo(answer.data["id"], answer.data);
                          return AfterAnswer::Keep;
                      });
}

void gmlistViewController::getgmList() {
    request();
}

void gmlistViewController::sendRequest() {
    const QueryCtgNumRequest request{Util::getCurrentUserInfo()->ssid(),
                                     foundation::integerValueOfText(m_gpid)};
    sendRosterRequest(
        request, [](const QueryCtgNumRequest::Answer& answer, RosterListViewController* screen) {
            auto* page = static_cast<gmlistViewController*>(screen);
            if (answer.err == 0 && answer.list) {
                // Stored under answer.id, the id the answer names, and read back from that same id
                // just below.
                insertGPMlist(*answer.list, answer.id);
                if (page) {
                    // Assigned before selectGPData, so that when the cache has no row for this
                    // group the page still shows the answer's members.
                    page->m_listArray.assign(answer.list->items().begin(), answer.list->items().end());
                    page->selectGPData(answer.id);
                }
                return AfterAnswer::Keep;
            }
            // A success without a list is no failure to report; the cached members stay.
            if (answer.err == 0) return AfterAnswer::Keep;
            // The cached members stay.
            if (page) std::make_shared<ui::AlertView>("", memberError(answer.err), nullptr, "确定")->show();
            return AfterAnswer::Keep;
        });
}

// Maps the member answer's err to the alert text; for example, err 7 falls to "获取群列表失败".
std::string gmlistViewController::memberError(int err) {
    switch (err) {
    case 1:
        return "暂无权限";
    case 2:
        return "群不存在";
    default:
        return "获取群列表失败";
    }
}

// --- Table

int gmlistViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Section kGroupSection holds the single group row and kMemberSection holds the members.
    return 2;
}

int gmlistViewController::numberOfRowsInSection(ui::TableView&, int section) {
    return section == kGroupSection ? 1 : static_cast<int>(m_listArray.size());
}

std::optional<std::string> gmlistViewController::titleForHeaderInSection(ui::TableView&, int) {
    return std::nullopt;
}

// An empty list, so this page offers no letter index.
std::vector<std::string> gmlistViewController::sectionIndexTitlesForTableView(ui::TableView&) {
    return {};
}

std::optional<double> gmlistViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                    const ui::IndexPath& indexPath) {
    return indexPath.section == kGroupSection ? kGroupRowHeight : kMemberRowHeight;
}

std::optional<double> gmlistViewController::heightForHeaderInSection(ui::TableView&, int section) {
    // 20 points above the group row and 35 above the members; the header's line sits at that same
    // y, along its bottom edge.
    return section == kGroupSection ? 20 : 35;
}

std::shared_ptr<ui::View> gmlistViewController::viewForHeaderInSection(ui::TableView&, int section) {
    const double width = ui::Screen::main().size().width;
    auto header = ui::View::create({0, 0, width, 30});
    header->setBackgroundColor(ui::Color::rgb(240, 240, 240));
    auto line = ui::View::create({0, section == kGroupSection ? 20.0 : 35.0, width, 0.5});
    line->setBackgroundColor(kLineColour);
    header->addSubview(line);
    if (section == kMemberSection) {
        auto label = ui::Label::create({15, 7, 80, 20});
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(ui::Color::gray());
        label->setFont(ui::Font::systemFont(15));
        label->setText("群成员");
        header->addSubview(label);
    }
    return header;
}

std::shared_ptr<ui::TableViewCell>
gmlistViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == kGroupSection) return groupCell(tableView);
    return memberCell(tableView, indexPath.row);
}

std::shared_ptr<ui::TableViewCell> gmlistViewController::groupCell(ui::TableView& tableView) {
    const double width = ui::Screen::main().size().width;
    // A reused cell keeps its picture and the line added on the cell itself; the contentView
    // labels from its last filling are removed before new ones are added.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kGroupCellIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kGroupCellIdentifier);
        auto line = ui::View::create({0, 64.5, width, 0.5});
        line->setBackgroundColor(kLineColour);
        cell->addSubview(line);
    }
    const auto picture = cell->imageView();
    const auto content = cell->contentView();
    const auto subviews = content->subviews(); // a copy: removing changes the list
    for (const auto& subview : subviews)
        if (subview != picture) subview->removeFromSuperview();

    ViewHelpers::cellImageSize(*cell, {kPictureSide, kPictureSide});
    std::weak_ptr<ui::TableViewCell> weakCell = cell;
    // The URL is the file server's address followed by the icon's path; on completion the picture
    // is resized again if the cell still exists.
    ImageDownloader::shared().setImage(
        picture, foundation::format("%@%@", AppConfig::fileServer(), m_groupIcon),
        graphics::Image::named("ic_head.png"), {}, [weakCell](const ImageLoadResult&) {
            if (auto cell = weakCell.lock()) ViewHelpers::cellImageSize(*cell, {kPictureSide, kPictureSide});
        });

    const ui::Rect pictureFrame = picture->frame();
    // The name starts at x 70 and is narrowed by the picture's right edge plus 40. For example, a
    // picture at x 15 and 45 wide in a 320-point cell gives 320 − (15 + 45 + 40) = 220.
    auto name = ui::Label::create(
        {70, 15, cell->bounds().width() - (pictureFrame.x() + pictureFrame.width() + 40), 15});
    name->setFont(ui::Font::systemFont(15));
    name->setText(m_groupName.isNil() ? std::string() : m_groupName.describe());
    content->addSubview(name);
    content->addSubview(
        UserTypeView::userTypeView()->initViewWithOriginX(50, 40, {15, 15}, m_groupType, false, true));
    return cell;
}

std::shared_ptr<ui::TableViewCell> gmlistViewController::memberCell(ui::TableView& tableView, int row) {
    auto cell = std::dynamic_pointer_cast<ContactsTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kMemberCellIdentifier));
    if (!cell) cell = std::make_shared<ContactsTableViewCell>(kMemberCellIdentifier);
    // A row past the list returns the cell without filling it.
    if (row < 0 || static_cast<std::size_t>(row) >= m_listArray.size()) return cell;
    const Value& member = m_listArray[static_cast<std::size_t>(row)];
    // Only the first row shows the top line, and only the last shows the long bottom line in place
    // of the short one.
    const bool last = static_cast<std::size_t>(row) + 1 == m_listArray.size();
    cell->topLine->setHidden(row != 0);
    cell->shortBottomLine->setHidden(last);
    cell->longBottomLine->setHidden(!last);
    cell->nameLabel->setText(member["xm"].stringValue());
    cell->setTypeStr(member["userType"]);
    ContactsImages::loadHeadPicture(cell->iconImage, member["icon"], "ic_head.png");
    return cell;
}

void gmlistViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A tap on the group row only deselects it.
    if (indexPath.section == kMemberSection) showInfo(indexPath);
}

void gmlistViewController::showInfo(const ui::IndexPath& indexPath) {
    // A row out of range opens nothing.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_listArray.size()) return;
    const Value& member = m_listArray[static_cast<std::size_t>(indexPath.row)];
    Screens::shared().personCard(navigationController(), member["uid"].describe());
}

} // namespace school
