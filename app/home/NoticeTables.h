#pragma once

#include "home/NewMenuDO.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace foundation {
class Database;
}

namespace school {

// The notices' rows in the user's database, shared by the message home and the category
// pages: NewMenu (the home's notices), NewSubMenu (the category pages' cache) and
// UnreadPullMsg (the unread marks, mirrored in the session's uRdHnt). Every statement binds
// its values; a statement that fails is logged by the database and the caller goes on.
class NoticeTables {
public:
    enum class Table { NewMenu, NewSubMenu };

    // The rows a read listed, each column as stored (its value and its type), by notice id,
    // with the count of changes of the session's connection at that read.
    class StoredRows {
    public:
        // Nothing has been written through the session's connection since the read: a read
        // now would list the same.
        bool current() const;
        // A notice row's columns (columnsOf) that are each stored already, with the same type
        // and value: writing them would leave the row as it is.
        bool holds(const std::vector<foundation::Value>& columns) const;

    private:
        friend class NoticeTables;
        std::weak_ptr<foundation::Database> m_db;
        std::int64_t m_changes = -1;
        std::unordered_map<std::int64_t, foundation::Value> m_rows;
    };

    NoticeTables() = delete;

    // Runs the writes of one list of notices as one commit instead of one commit per row; a row
    // that fails is logged and the others stay, as before.
    static void inOneCommit(const std::function<void()>& writes);
    // One notice row (insert or replace), its payload stored as a keyed archive. A notice
    // deleted once opened that the user has opened is not stored again: the service's answers
    // keep bringing it, and it would come back to the lists.
    static void insert(Table table, const NewMenuDO& notice);
    // The eleven columns of a notice row, "msg" already archived.
    static void insertRow(Table table, const std::vector<foundation::Value>& columns);
    // A notice's eleven columns in the order insertRow takes them, its payload archived.
    static std::vector<foundation::Value> columnsOf(const NewMenuDO& notice);
    // The keyed archive of a payload dictionary; nothing for no payload.
    static foundation::Value archivedPayload(const foundation::Value& msg);
    static void insertUnreadPullMsg(const std::string& msgid, int account);
    // A notice goes from NewMenu, then from NewSubMenu.
    static void deleteNotice(const foundation::Value& msgid);
    // Empties one category of the category pages' cache.
    static void deleteCategoryCache(int category);
    // Notices of the rows a query gives, in its order ("id" from column msgid, NULL columns as
    // "", the payload unpacked); the rows as stored go to `stored` when given.
    static std::vector<NewMenuDO> select(std::string_view sql, StoredRows* stored = nullptr);

    // Whether the notice is deleted once opened and the session marks it read (opened).
    static bool openedAndDeleted(const NewMenuDO& notice);
    // Whether the session marks the notice unread (uRdHnt at its id "%@" holds 1).
    static bool isUnread(const NewMenuDO& notice);
    // A notice opened: its mark becomes 0 (when it was 1 the sum of the marks drops with it),
    // and its read row is written whatever it was. True when the mark was 1.
    static bool markRead(const foundation::Value& id);
    // unReadPullCount again from the marks; whether the notice dot shows.
    static bool recountUnread();
};

} // namespace school
