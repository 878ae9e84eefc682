#include "standin/NoticeRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/Notices.h"
#include "standin/RouteContext.h"
#include "standin/Wire.h"

namespace standin {

using foundation::Value;

namespace {

// Enough for the message home's three rows per category, and a few more for its cache.
constexpr int kLatestPerCategory = 10;
constexpr int kDefaultPageSize = 30;
constexpr int kMaxPageSize = 100;

core::Result<Value> v4All(const Call& call) {
    auto list = call.context.notices.latest(call.uid, kLatestPerCategory);
    if (!list) return serverFailure(list.error().message);
    return errWith(0, "data", std::move(*list));
}

// {"ssid", "msgBelonging": category text, "newMsgId": id text ("0": none), "oldMsgId": id (0:
// none), "pageSize"}: a pull at the head names the newest row it has, one at the foot the oldest.
core::Result<Value> v4Flush(const Call& call) {
    const Value& body = call.body;
    const auto category = readId(body["msgBelonging"]);
    const auto newer =
        body["newMsgId"].isNothing() ? std::optional<std::int64_t>(0) : readId(body["newMsgId"]);
    const auto older =
        body["oldMsgId"].isNothing() ? std::optional<std::int64_t>(0) : readId(body["oldMsgId"]);
    const auto size = body["pageSize"].isNothing() ? std::optional<std::int64_t>(kDefaultPageSize)
                                                   : readNumber(body["pageSize"]);
    if (!category) return badInput("\"msgBelonging\" must be a category");
    if (!newer || !older) return badInput("\"newMsgId\" and \"oldMsgId\" must be notice ids");
    if (!size) return badInput("\"pageSize\" must be a number");
    if (*size < 1 || *size > kMaxPageSize) return refusedInput("\"pageSize\" must be from 1 to 100");
    if (*category < 1 || *category > 4) return errWith(0, "data", Value::array({}));
    Notices::PageRequest request;
    request.category = static_cast<int>(*category);
    request.pageSize = static_cast<int>(*size);
    if (*newer != 0)
        request.newerThan = *newer;
    else if (*older != 0)
        request.olderThan = *older;
    auto page = call.context.notices.page(call.uid, request);
    if (!page) return serverFailure(page.error().message);
    return errWith(0, "data", std::move(*page));
}

} // namespace

void NoticeRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.security);
    routes.postWithSession("/v4/all", ResultCodes{}, &v4All);
    routes.postWithSession("/v4/flush", ResultCodes{}, &v4Flush);
}

} // namespace standin
