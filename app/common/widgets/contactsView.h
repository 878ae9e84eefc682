#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace school {

// Receives a deletion the user confirmed in the contacts list.
class deletFriendDelegate {
public:
    virtual ~deletFriendDelegate() = default;
    // The friend's "uid" as the record holds it (text or number).
    virtual void deleteFriend(const foundation::Value& uid) = 0;
};

// The contacts list of the chat tab: section 0 holds the entry rows (new friends, groups,
// the rosters of the user's type), the further sections the friends in letter groups under
// their letters, with a fixed A-Z and # index bar and swipe-to-delete behind a
// confirmation. It serves its own rows; the host is its table delegate (heights, taps,
// the delete button's title, pull-to-refresh), feeds it the friends' names and carries out
// a confirmed deletion.
//
// The friends' records come from the session: allFriendListArray in, formatFriendListArray
// (the records grouped like the names) out, one group per friend section.
class contactsView : public ui::TableView, public ui::TableViewDataSource, public ui::AlertViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "CustomCellIdentifier";

    // The list as its own data source, its entry icons picked by the session's user type;
    // the host sets the frame.
    static std::shared_ptr<contactsView> create();

    // The friends' nicks, in the order of the session's friend records (a missing nick is
    // the empty text). Recomputes the index letters and letter groups and regroups the
    // session's friend records; the host reloads the table afterwards.
    void setNamesArray(const foundation::Value& names);
    const std::vector<std::string>& namesArray() const { return m_namesArray; }
    // "~" (the entry section) followed by the index letters: one entry per section.
    const std::vector<std::string>& indexArray() const { return m_indexArray; }

    // The names of the entry rows.
    void setBindingArray(std::vector<std::string> names) { m_bindingArray = std::move(names); }
    const std::vector<std::string>& bindingArray() const { return m_bindingArray; }

    // Held weakly: the host owns the list.
    template <class T> void setDelegateF(const std::shared_ptr<T>& delegate) {
        m_delegateF = std::dynamic_pointer_cast<deletFriendDelegate>(delegate);
    }

    // The table's own queries, beside the data source's answers of the same names.
    using ui::TableView::cellForRowAtIndexPath;
    using ui::TableView::numberOfRowsInSection;

    // --- Data source
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tableView) override;
    int sectionForSectionIndexTitle(ui::TableView& tableView, const std::string& title, int index) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;

    // --- The confirmation's answer
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    std::string className() const override { return "contactsView"; }

private:
    struct Token {
        explicit Token() = default;
    };

public:
    explicit contactsView(Token);

private:
    // Friend group s - 1 of the session, or an empty value.
    const foundation::Value& friendGroup(int section) const;

    std::vector<std::string> m_namesArray;
    std::vector<std::string> m_indexArray{"~"};
    std::vector<std::vector<std::string>> m_letterGroups;
    std::vector<std::shared_ptr<graphics::Image>> m_entryIcons;
    std::vector<std::string> m_bindingArray;
    std::weak_ptr<deletFriendDelegate> m_delegateF;
    // The "uid" of the friend swiped, kept from the swipe to the answer: the friends may
    // be reloaded in between, and the row may then hold another friend or none.
    std::optional<foundation::Value> m_pendingUid;
    // The section of the last index title that had one; shared by all lookups.
    int m_lastIndexSection = 0;
};

} // namespace school
