/*
 * Serves the apps tab's list and the admin endpoints that add, change and withdraw apps, all over
 * the store's apps table. getSudoku reads the session user's type, keeps the rows that are not
 * withdrawn and whose user-type codes share a bit with it, and rewrites each icon key and open
 * address against the context's file and web servers. adminApp inserts a new row with a generated
 * tile picture, or updates only the given columns of a known one. adminWithdrawApp only sets the
 * withdrawn flag, so no code here deletes a row.
 */
#include "standin/AppRoutes.h"

#include "standin/AdminRoutes.h"
#include "standin/JsonRoutes.h"
#include "standin/Png.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"
#include "standin/Wire.h"

#include <sstream>

namespace standin {

using foundation::Value;

namespace {

// Whether an app for these user-type codes ("1,2,4") is for a user of these type bits.
bool appServesUser(const std::string& userTypes, int utype) {
    // Each comma-separated code is read as a number and tested against the type bits. For "1,2,4"
    // and utype 2, "1" gives 1 & 2 = 0, then "2" gives 2 & 2 = 2, so the app is kept. An empty
    // list has no codes and returns false.
    std::stringstream codes(userTypes);
    std::string code;
    while (std::getline(codes, code, ','))
        if ((static_cast<int>(foundation::integerValueOfText(code)) & utype) != 0) return true;
    return false;
}

std::string appAddress(const std::string& openUrl, const std::string& webServer) {
    const std::string marker = "${webServer}";
    if (openUrl.rfind(marker, 0) != 0) return openUrl;
    return webServer + openUrl.substr(marker.size());
}

core::Result<Value> getSudoku(const Call& call) {
    const Value& data = call.body["data"];
    // systemType is only checked to be a number; which apps are listed depends on the session
    // user's type alone.
    if (!data.isDictionary() || !readNumber(data["systemType"]))
        return badInput("\"data\".\"systemType\" must be a number");
    const auto user = call.context.store.userByUid(call.uid);
    if (!user) return serverFailure("the session's user is gone");
    // The rows are ordered before filtering, so the kept apps stay in orderId order, with id
    // breaking ties.
    auto rows = call.context.store.query("SELECT * FROM apps WHERE withdrawn=0 ORDER BY orderId, id");
    if (!rows) return serverFailure(rows.error().message);
    Value list = Value::array({});
    for (const Value& r : *rows) {
        if (!appServesUser(r["userTypes"].stringValue(), user->utype)) continue;
        // The icon address is the file server prefix followed directly by the stored key, with
        // nothing inserted between them.
        list.append(
            Value::object({{"id", r["id"].integerValue()},
                           {"orderId", r["orderId"].integerValue()},
                           {"clientId", r["clientId"].stringValue()},
                           {"platform", r["platform"].stringValue()},
                           {"userTypes", r["userTypes"].stringValue()},
                           {"pkg", r["pkg"].stringValue()},
                           {"name", r["name"].stringValue()},
                           {"icon", call.context.fileServer + r["iconKey"].stringValue()},
                           {"openUrl", appAddress(r["openUrl"].stringValue(), call.context.webServer)},
                           {"otherName", r["otherName"].stringValue()}}));
    }
    return errWith(0, "data", list);
}

AdminRoutes::Answer appAnswer(int status, int err, const std::string& message) {
    return {status, Value::object({{"err", err}, {"msg", message}})};
}

AdminRoutes::Answer adminApp(const RouteContext& context, const Value& b) {
    // Every field that is present is type-checked before the store is touched, so a malformed
    // request changes no row.
    if (!b["id"].isInteger()) return appAnswer(400, 90, "\"id\" must be a number");
    const std::int64_t id = b["id"].integerValue();
    if (!b["orderId"].isNothing() && !b["orderId"].isInteger())
        return appAnswer(400, 90, "\"orderId\" must be a number");
    for (const char* key : {"name", "openUrl", "userTypes", "clientId", "platform", "pkg", "otherName"})
        if (!b[key].isNothing() && !b[key].isText())
            return appAnswer(400, 90, std::string("\"") + key + "\" must be a text");
    if (!b["withdrawn"].isNothing() && !b["withdrawn"].isBool())
        return appAnswer(400, 90, "\"withdrawn\" must be true or false");

    auto known = context.store.query("SELECT id FROM apps WHERE id=?", {id});
    if (!known) return appAnswer(500, 99, known.error().message);
    if (known->empty()) {
        if (!b["orderId"].isInteger() || !b["name"].isText() || !b["openUrl"].isText() ||
            !b["userTypes"].isText())
            return appAnswer(400, 90, "a new app needs orderId, name, openUrl and userTypes");
        // The tile picture is stored first because the new row needs its file key; how many lines
        // the picture shows depends on the id.
        auto icon = context.store.addFile("app", 0, "image/png", AppRoutes::iconPicture(id, 0x16A085));
        if (!icon) return appAnswer(500, 99, icon.error().message);
        // platform defaults to "web" and otherName to the name; withdrawn is 0 unless it is given
        // as true.
        auto s = context.store.run(
            "INSERT INTO apps (id,orderId,clientId,platform,userTypes,pkg,name,otherName,"
            "openUrl,iconKey,withdrawn) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            {id, b["orderId"], b["clientId"].stringValue(),
             b["platform"].isText() ? b["platform"].text() : std::string("web"), b["userTypes"],
             b["pkg"].stringValue(), b["name"],
             b["otherName"].isText() ? b["otherName"].text() : b["name"].text(), b["openUrl"], icon->key,
             b["withdrawn"].isBool() && b["withdrawn"].boolValue() ? 1 : 0});
        if (!s) return appAnswer(500, 99, s.error().message);
        return {200, Value::object({{"err", 0}, {"added", true}})};
    }
    // Column names come from this fixed list only; the values are bound.
    for (const char* key :
         {"orderId", "name", "openUrl", "userTypes", "clientId", "platform", "pkg", "otherName"}) {
        // Each given column is updated by its own statement. A failure returns at once, and the
        // columns already written stay changed.
        if (b[key].isNothing()) continue;
        if (auto s = context.store.run(std::string("UPDATE apps SET ") + key + "=? WHERE id=?", {b[key], id});
            !s)
            return appAnswer(500, 99, s.error().message);
    }
    // withdrawn is handled on its own because the boolean is stored as 1 or 0.
    if (b["withdrawn"].isBool())
        if (auto s = context.store.run("UPDATE apps SET withdrawn=? WHERE id=?",
                                       {b["withdrawn"].boolValue() ? 1 : 0, id});
            !s)
            return appAnswer(500, 99, s.error().message);
    return {200, Value::object({{"err", 0}, {"added", false}})};
}

AdminRoutes::Answer adminWithdrawApp(const RouteContext& context, const Value& b) {
    if (!b["id"].isInteger()) return appAnswer(400, 90, "\"id\" must be a number");
    auto known = context.store.query("SELECT id FROM apps WHERE id=?", {b["id"]});
    if (!known) return appAnswer(500, 99, known.error().message);
    // An unknown id answers 409 with err 2. Withdrawing an app that is already withdrawn still
    // answers 200.
    if (known->empty()) return appAnswer(409, 2, "no such app");
    if (auto s = context.store.run("UPDATE apps SET withdrawn=1 WHERE id=?", {b["id"]}); !s)
        return appAnswer(500, 99, s.error().message);
    return {200, Value::object({{"err", 0}})};
}

} // namespace

std::string AppRoutes::iconPicture(std::int64_t id, std::uint32_t colour) {
    // The two bands 56 wide and the four radius-20 circles centred 20 in from each edge together
    // make a 96-pixel square with rounded corners; the white rectangle drawn on top is the page.
    Picture p(96, 96, 0xFFFFFF);
    for (const auto& [x, y] : {std::pair{20, 20}, {76, 20}, {20, 76}, {76, 76}})
        p.fillCircle(x, y, 20, colour);
    p.fillRect(20, 0, 56, 96, colour);
    p.fillRect(0, 20, 96, 56, colour);
    p.fillRect(30, 24, 36, 48, 0xFFFFFF);
    // A different number of lines on the page, so that tiles of one colour are told apart.
    const int lines = 1 + static_cast<int>(id % 3);
    // For id 7, 7 % 3 = 1, so two lines are drawn at y 32 and 44. For a negative id, id % 3 is
    // zero or negative, so lines is at most 1.
    for (int i = 0; i < lines; ++i)
        p.fillRect(36, 32 + i * 12, 24, 4, colour);
    return p.png();
}

void AppRoutes::mount(const RouteContext& context) {
    // getSudoku needs a session and goes on the context's http routes; the two admin paths are
    // mounted through AdminRoutes.
    JsonRoutes routes(context, context.http);
    routes.postWithSession("/v2/getSudoku", ResultCodes{}, &getSudoku);
    AdminRoutes::mountEndpoint(context, "/admin/app", &adminApp);
    AdminRoutes::mountEndpoint(context, "/admin/app/withdraw", &adminWithdrawApp);
}

} // namespace standin
