/*
 * Serves the contacts table from two sources. The entry rows come from m_bindingArray and
 * m_entryIcons. The friend sections come from the session's formatFriendListArray, which
 * setNamesArray regroups to match the letter sections it computes. Section s > 0 maps to friend
 * group s - 1, because m_indexArray starts with the "~" entry section. A swipe-delete stores the
 * friend's uid, shows a confirmation whose delegate is this list, and on "确定" hands the uid to the
 * weakly held delete delegate.
 */
#include "common/widgets/contactsView.h"

#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/text/ChineseString.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/ViewHelpers.h"
#include "platform/foundation/Format.h"

namespace school {

using foundation::Value;

namespace {

// Entry icons by user type: parent bit first, then teacher; the student's only with the
// student bit, so a type without any bit gets the student's rows without icons.
std::vector<std::string> entryIconNames(int type) {
    if (type & 1) return {"chat_newFriend_new", "chat_group_new", "chat_myStudent_new"};
    if (type & 2) return {"chat_newFriend_new", "chat_group_new", "chat_class_new"};
    if (type & 4) return {"chat_newFriend_new", "chat_group_new", "chat_myParents_new", "chat_myTeacher_new"};
    return {};
}

} // namespace

// The entry icons are chosen from the user type at construction, so a later change of type does
// not update them.
contactsView::contactsView(Token) {
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    setSectionIndexBackgroundColor(ui::Color::clear());
    ViewHelpers::cleanClear(*this);
    for (const auto& name : entryIconNames(Util::getCurrentUserInfo()->identity().utype.intValue()))
        m_entryIcons.push_back(graphics::Image::named(name));
}

std::shared_ptr<contactsView> contactsView::create() {
    auto list = std::make_shared<contactsView>(Token{});
    // Set here rather than in the constructor, because the shared pointer to the list exists only
    // after make_shared returns.
    list->setDataSource(list);
    return list;
}

void contactsView::setNamesArray(const Value& names) {
    m_namesArray.clear();
    for (const Value& name : names.items())
        m_namesArray.push_back(name.stringValue());

    // One sort serves both walks: they must describe the same sections.
    const auto sorted = ChineseString::ReturnSortChineseArrar(m_namesArray);
    m_indexArray = ChineseString::indexLetters(sorted);
    // The "~" entry shifts every letter section up by one, and friendGroup undoes this with
    // section - 1.
    m_indexArray.insert(m_indexArray.begin(), "~");
    m_letterGroups = ChineseString::letterGroups(sorted);

    // The groups are rebuilt as a Value array of name arrays. DataPacker::sortArr receives it with
    // the "nick" key to arrange the session's friend records into the same groups.
    Value groups{foundation::Array{}};
    for (const auto& group : m_letterGroups) {
        Value names{foundation::Array{}};
        for (const auto& name : group)
            names.append(name);
        groups.append(std::move(names));
    }
    auto user = Util::getCurrentUserInfo();
    user->setFormatFriendListArray(DataPacker::sortArr(user->contacts().allFriendListArray, groups, "nick"));
}

const Value& contactsView::friendGroup(int section) const {
    // Example: section 1, the first letter, reads group 0.
    return Util::getCurrentUserInfo()->formatFriendListArray()[section - 1];
}

int contactsView::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(m_indexArray.size());
}

int contactsView::numberOfRowsInSection(ui::TableView&, int section) {
    // Section 0 counts entry names, not icons: rows beyond the icons get no picture.
    if (section == 0) return static_cast<int>(m_bindingArray.size());
    return static_cast<int>(friendGroup(section).size());
}

std::shared_ptr<ui::TableViewCell> contactsView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ContactsTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = std::make_shared<ContactsTableViewCell>(kCellIdentifier);
    cell->setHasIndex(true);
    cell->topLine->setHidden(true);
    cell->longBottomLine->setHidden(true);
    cell->shortBottomLine->setHidden(false);
    const int row = indexPath.row;
    const int rows = numberOfRowsInSection(tableView, indexPath.section);
    const bool last = row == rows - 1;

    if (indexPath.section == 0) {
        // The range check leaves an empty name rather than reading past m_bindingArray.
        cell->nameLabel->setText(row < rows ? m_bindingArray[row] : std::string());
        ContactsImages::showImage(cell->iconImage,
                                  row < static_cast<int>(m_entryIcons.size()) ? m_entryIcons[row] : nullptr);
        // Entry rows show no type badges, though a reused cell may have shown a friend's.
        cell->setTypeStr({});
        cell->longBottomLine->setHidden(!last);
        cell->shortBottomLine->setHidden(last);
        return cell;
    }

    const Value& record = friendGroup(indexPath.section)[row];
    // Only the first row of a group draws its top line, and only the last row draws the long
    // bottom line instead of the short one.
    cell->topLine->setHidden(row != 0);
    cell->longBottomLine->setHidden(!last);
    cell->shortBottomLine->setHidden(last);
    cell->setTypeStr(record["utype"].describe());
    // A friend without a nickname goes by the full name, as the other screens show one.
    const std::string nick = record["nick"].stringValue();
    cell->nameLabel->setText(nick.empty() ? record["xm"].stringValue() : nick);
    ContactsImages::loadHeadPicture(cell->iconImage, record["icon"], "ic_head.png");
    ContactsImages::rememberIconKey(record["icon"], record["uid"]);
    return cell;
}

std::optional<std::string> contactsView::titleForHeaderInSection(ui::TableView&, int section) {
    // There is no header for the entry section or for any section beyond the letters.
    if (section == 0 || section >= static_cast<int>(m_indexArray.size())) return std::nullopt;
    return m_indexArray[section];
}

std::vector<std::string> contactsView::sectionIndexTitlesForTableView(ui::TableView&) {
    // The bar is fixed whatever letters the friends have; sectionForSectionIndexTitle maps each
    // title to a real section.
    return {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
            "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "#"};
}

int contactsView::sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int) {
    // Example: with indexArray {"~", "A", "C"}, title "C" gives 2, and a later "B" also gives 2.
    // If the friends shrink to {"~", "A"}, "B" then gives min(2, 1) = 1.
    for (std::size_t s = 0; s < m_indexArray.size(); ++s) {
        if (m_indexArray[s] != title) continue;
        m_lastIndexSection = static_cast<int>(s);
        return m_lastIndexSection;
    }
    // A letter without friends stays where the last one went; when the friends have since
    // changed and that section is gone, the last section is the nearest.
    return std::min(m_lastIndexSection, static_cast<int>(m_indexArray.size()) - 1);
}

bool contactsView::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Entry rows cannot be deleted.
    return indexPath.section != 0;
}

void contactsView::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                      const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete || indexPath.section == 0) return;
    const Value& record = friendGroup(indexPath.section)[indexPath.row];
    // A record that is not a dictionary clears any uid left from an earlier swipe, so the answer
    // then deletes nothing.
    if (record.isDictionary())
        m_pendingUid = record["uid"];
    else
        m_pendingUid.reset();
    auto alert =
        std::make_shared<ui::AlertView>("删除好友？", "", nullptr, "取消", std::vector<std::string>{"确定"});
    alert->setDelegate(std::static_pointer_cast<contactsView>(shared()));
    alert->show();
}

void contactsView::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // The pending uid is cleared whatever button was pressed, so a later alert can never reuse it.
    auto uid = std::exchange(m_pendingUid, std::nullopt);
    if (buttonIndex != 1 || !uid) return;
    // If the host is gone, the confirmed deletion is dropped.
    if (auto delegate = m_delegateF.lock()) delegate->deleteFriend(*uid);
}

} // namespace school
