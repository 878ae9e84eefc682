#pragma once

#include <cstdint>
#include <string>

namespace standin {

struct RouteContext;

// The apps tab's web applications: "/v2/getSudoku" on the API server lists the apps that are
// for one of the caller's user types and not withdrawn, by orderId; each tile picture is a
// file on the file server, each address on the web site with its "token=" parameter. The admin
// interface adds, changes and withdraws apps:
//
//   /admin/app            {"id", "orderId"?, "name"?, "openUrl"?, "userTypes"?: "1,2,4",
//                          "clientId"?, "platform"?, "pkg"?, "otherName"?, "withdrawn"?: bool}
//                         a new id needs orderId, name, openUrl and userTypes; a known one
//                         changes the fields given. {"err": 0, "added": bool}
//   /admin/app/withdraw   {"id"}   listed to no one from then on; {"err": 2} for no such app
class AppRoutes {
public:
    static void mount(const RouteContext& context);
    // An app's tile picture (PNG): a rounded square of its colour ("#RRGGBB") with a page.
    static std::string iconPicture(std::int64_t id, std::uint32_t colour);
};

} // namespace standin
