/*
 * Plain data with no logic: one SQL CREATE statement per table, in a fixed order. Each statement
 * says IF NOT EXISTS, so running it on a database that already has the table changes nothing.
 * Column spellings, spacing and missing types must stay exactly as written, because a difference
 * in any of them is what a comparison would report.
 */
#pragma once

// The per-user database's 22 statements, copied as they are written down, blanks and
// untyped columns included: the schema the database must have, kept apart from the code's
// own list so that a change there shows as a difference here.

#include <array>

namespace school::test {

// The count 22 is part of the type. Listing more statements fails to compile, and listing fewer
// leaves null pointers at the end. Columns written without a type, such as xm in UserInfo or
// rateCnt in Blog, get no type affinity in SQLite. Msg has no primary key, so it accepts duplicate
// rows. BJList, PingLunList and NewSubMenu use two-column keys, so a row is a duplicate only when
// both values match.
inline constexpr std::array<const char*, 22> kUserSchema = {
    "CREATE TABLE IF NOT EXISTS UserInfo (uid INTEGER PRIMARY KEY,xm,account TEXT UNIQUE,pwd TEXT, icon "
    "TEXT, utype TEXT, nickname TEXT, sjhm TEXT, xbm TEXT)",
    "CREATE TABLE IF NOT EXISTS ClassStuList (id INTEGER PRIMARY KEY AUTOINCREMENT,classId INTEGER,uid "
    "INTEGER UNIQUE, xm TEXT, status TEXT,icon TEXT)",
    "CREATE TABLE IF NOT EXISTS Msg (msgid INTEGER,uid INTEGER,xm TEXT,content TEXT,msgType INTEGER, destId "
    "INTEGER,destType INTEGER,showTime TEXT,isSuccess TEXT,sendTime TEXT,hash TEXT,with INTEGER)",
    "CREATE TABLE IF NOT EXISTS BindStuList (uid INTEGER PRIMARY KEY,relation TEXT,status INTEGER, xbm "
    "INTEGER,xjh INTEGER,xm TEXT,icon TEXT)",
    "CREATE TABLE IF NOT EXISTS Blog (postId INTEGER PRIMARY KEY,uid INTEGER,xm TEXT,nick TEXT,icon "
    "TEXT,coverImg TEXT,range TEXT,list BLOB, content TEXT,files BLOB,isSuccess TEXT,sendTime TEXT,rateCnt)",
    "CREATE TABLE IF NOT EXISTS personalBlog (postId INTEGER PRIMARY KEY,uid INTEGER,xm TEXT,nick TEXT,icon "
    "TEXT,range TEXT,list BLOB, content TEXT,files BLOB,sendTime TEXT,rateCnt)",
    "CREATE TABLE IF NOT EXISTS coverImageBlog (uid INTEGER PRIMARY KEY,coverImg TEXT)",
    "CREATE TABLE IF NOT EXISTS JHRList (uid INTEGER PRIMARY KEY,xm TEXT,xbm TEXT,relation TEXT,status "
    "TEXT,icon TEXT)",
    "CREATE TABLE IF NOT EXISTS BJList (bjId INTEGER,bjmc TEXT,kcId INTEGER ,kcmc TEXT,PRIMARY "
    "KEY(bjId,kcmc))",
    "CREATE TABLE IF NOT EXISTS PingLunList (postId INTEGER,pinglunId INTEGER UNIQUE,uid INTEGER,xm "
    "TEXT,nick TEXT,content TEXT,sendTime Text, PRIMARY KEY(uid,sendTime))",
    "CREATE TABLE IF NOT EXISTS StuTeacher (uid INTEGER PRIMARY KEY,list BLOB)",
    "CREATE TABLE IF NOT EXISTS FriendList (id INTEGER PRIMARY KEY AUTOINCREMENT,list BLOB)",
    "CREATE TABLE IF NOT EXISTS GroupList (id INTEGER PRIMARY KEY,list BLOB)",
    "CREATE TABLE IF NOT EXISTS GPInfo (id INTEGER PRIMARY KEY,GPInfo BLOB,GPMlist BLOB)",
    "CREATE TABLE IF NOT EXISTS UnreadMsg (uid INTEGER PRIMARY KEY,account INTEGER)",
    "CREATE TABLE IF NOT EXISTS UnreadPullMsg (msgid INTEGER PRIMARY KEY,account INTEGER)",
    "CREATE TABLE IF NOT EXISTS UID (uid INTEGER PRIMARY KEY,destType INTEGER)",
    "CREATE TABLE IF NOT EXISTS NewMenu (msgid INTEGER PRIMARY KEY, category INTEGER, icon TEXT, title TEXT, "
    "time TEXT, deleteAfterOpen INTEGER, subTitle TEXT, msg BLOB, operationType INTEGER,relateType INTEGER, "
    "relateId INTEGER)",
    "CREATE TABLE IF NOT EXISTS NewSubMenu (msgid INTEGER, category INTEGER, icon TEXT, title TEXT, time "
    "TEXT, deleteAfterOpen INTEGER, subTitle TEXT, msg BLOB, operationType INTEGER,relateType INTEGER, "
    "relateId INTEGER,PRIMARY KEY (msgid,category))",
    "CREATE TABLE IF NOT EXISTS NewStudent (msgid INTEGER PRIMARY KEY, uid INTEGER, xm TEXT, icon TEXT)",
    "CREATE TABLE IF NOT EXISTS NewSchool (msgid INTEGER PRIMARY KEY, id INTEGER, xxmc TEXT)",
    "CREATE TABLE IF NOT EXISTS NewApp (appId INTEGER PRIMARY KEY,orderId INTEGER,clientId TEXT,userTypes "
    "TEXT,platform TEXT,pkg TEXT,name TEXT,icon TEXT,author TEXT,website TEXT,info TEXT,download "
    "TEXT,screens TEXT,openUrl TEXT,otherName TEXT)",
};

} // namespace school::test
