#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin {

class Store;

// The notices of the school and who receives them. One record shape serves "/v4/all",
// "/v4/flush" and the 604 push: {"id", "category", "icon", "deleteAfterOpen",
// "operationType", "time", "title", "subTitle", "msg", "relateType", "relateId"}.
//
// A payload may name the web server's own pages as "${webServer}/path": records carry the
// address of the running web server there, since the fixture cannot know its port.
class Notices {
public:
    Notices(Store& store, std::string webServer) : m_store(store), m_webServer(std::move(webServer)) {}

    // The newest `perCategory` notices of each category that the user receives, category by
    // category, newest first.
    core::Result<foundation::Value> latest(std::int64_t uid, int perCategory);

    // A page of one category, newest first. newerThan: the notices just after that one (a
    // pull at the head); olderThan: the notices just before it (a pull at the foot); neither:
    // the newest. A cursor the user does not receive gives an empty page.
    struct PageRequest {
        int category = 0;
        std::optional<std::int64_t> newerThan;
        std::optional<std::int64_t> olderThan;
        int pageSize = 30;
    };
    core::Result<foundation::Value> page(std::int64_t uid, const PageRequest& request);

    struct NewNotice {
        int category = 0;
        std::string title;
        std::string subTitle;
        int operationType = 0;
        int deleteAfterOpen = 0;
        std::string time; // now when empty
        foundation::Value msg = foundation::Value::object({});
        std::string relateType;
        std::string relateId;
    };
    // Stores a notice for the recipients and gives its record.
    core::Result<foundation::Value> add(const NewNotice& notice, const std::vector<std::int64_t>& recipients);
    // Withdraws a notice from every recipient (or from one); gives who had it.
    core::Result<std::vector<std::int64_t>> recall(std::int64_t noticeId, std::optional<std::int64_t> only);

private:
    foundation::Value record(const foundation::Value& row) const;

    Store& m_store;
    std::string m_webServer;
};

} // namespace standin
