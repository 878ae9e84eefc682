/*
 * Checks the Database wrapper: opening, statements with bound "?" values, failures reported as
 * results whose ok() is false, the placeholders helper and inOneCommit. Each test opens its own
 * ":memory:" connection through memoryDb, so no rows carry between tests. Query rows come back as
 * Values indexed by column name.
 */
#include "platform/foundation/Database.h"

#include <gtest/gtest.h>

using foundation::Database;
using foundation::Value;

namespace {
// EXPECT rather than ASSERT, since gtest's ASSERT macros work only in functions returning void.
std::shared_ptr<Database> memoryDb() {
    auto db = Database::open(":memory:");
    EXPECT_TRUE(db.ok());
    return db.value();
}
} // namespace

TEST(Database, BoundValuesRoundTripWithTheirTypesAndQuotesStayData) {
    auto db = memoryDb();
    ASSERT_TRUE(db->exec("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)").ok());
    // Pasted into SQL this text would end the statement; bound as a value it must be stored and
    // matched as plain text.
    const std::string hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(
        db->run("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
                {Value(42), Value(1.5), Value(hostile), Value(foundation::Data{0, 1, 2}), Value::null()})
            .ok());

    auto rows = db->query("SELECT * FROM t WHERE s = ?", {Value(hostile)});
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1u);
    // The one row keeps each column's type: integer, real, text, blob bytes and null.
    const Value& row = rows->front();
    EXPECT_EQ(row["i"].integerValue(), 42);
    EXPECT_EQ(row["r"].doubleValue(), 1.5);
    EXPECT_EQ(row["s"].text(), hostile);
    EXPECT_EQ(row["b"].data(), (foundation::Data{0, 1, 2}));
    EXPECT_TRUE(row["n"].isNull());
}

TEST(Database, ErrorsComeBackAsResults) {
    auto db = memoryDb();
    // Misspelled SQL, a missing table, use after close and a path under a missing directory each
    // give a failed result.
    EXPECT_FALSE(db->prepare("SELEKT 1").ok());
    EXPECT_FALSE(db->run("INSERT INTO missing VALUES (?)", {Value(1)}).ok());
    db->close();
    EXPECT_FALSE(db->exec("CREATE TABLE t (a)").ok());
    EXPECT_FALSE(Database::open("/nonexistent-dir/x.db").ok());
}

TEST(Database, PlaceholdersGiveOnePerElement) {
    // n marks joined with ", ", so an IN list can match n bound values; 0 gives an empty text.
    EXPECT_EQ(Database::placeholders(0), "");
    EXPECT_EQ(Database::placeholders(3), "?, ?, ?");
    auto db = memoryDb();
    ASSERT_TRUE(db->exec("CREATE TABLE t (a INTEGER)").ok());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(db->run("INSERT INTO t VALUES (?)", {Value(i)}).ok());
    // With 1 and 3 bound into the two places and ORDER BY a, the second row holds 3.
    auto rows = db->query("SELECT a FROM t WHERE a IN (" + Database::placeholders(2) + ") ORDER BY a",
                          {Value(1), Value(3)});
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1]["a"].intValue(), 3);
}

TEST(Database, InOneCommitCommitsItsOwnTransactionAndJoinsAnOpenOne) {
    auto db = memoryDb();
    ASSERT_TRUE(db->exec("CREATE TABLE t (a INTEGER)").ok());
    // Runs a fresh query each time, so it also sees rows of a transaction still open.
    const auto count = [&] { return db->query("SELECT a FROM t").value().size(); };

    bool inside = false;
    // With no transaction open, inOneCommit opens one around the callback and commits it: the
    // callback sees inTransaction() true, and afterwards none is open and the row remains.
    db->inOneCommit([&] {
        inside = db->inTransaction();
        ASSERT_TRUE(db->run("INSERT INTO t VALUES (1)").ok());
    });
    EXPECT_TRUE(inside);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(count(), 1u);

    // Inside a caller's transaction nothing is committed early: the caller's rollback takes it all.
    ASSERT_TRUE(db->exec("BEGIN").ok());
    db->inOneCommit([&] { ASSERT_TRUE(db->run("INSERT INTO t VALUES (2)").ok()); });
    EXPECT_TRUE(db->inTransaction());
    EXPECT_EQ(count(), 2u);
    ASSERT_TRUE(db->exec("ROLLBACK").ok());
    EXPECT_EQ(count(), 1u);

    // A closed connection still runs the writes (which then fail on their own).
    db->close();
    int ran = 0;
    // On a closed connection the callback still runs exactly once.
    db->inOneCommit([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}
