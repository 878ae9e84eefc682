#include "standin/longconn/Handlers.h"

namespace standin::longconn {

// {"code": 444, "ssid", "data": {"system": ...}}: the connection becomes the session's user's.
// A second connection of the same user takes over; the first hears 306.
void authenticate(const Exchange& ex) {
    const foundation::Value& ssid = ex.env["ssid"];
    const auto session = ssid.isText() ? ex.server.directory().session(ssid.text()) : std::nullopt;
    if (!session) {
        ex.reply(kErrSession);
        return;
    }
    if (auto previous = ex.server.connectionOf(session->uid); previous && previous != ex.conn) {
        ex.server.send(previous, envelope(kCodeLoggedInElsewhere, kErrPushed));
        ex.server.unbind(*previous);
    }
    ex.server.bind(ex.conn, *session, ssid.text());
    ex.reply(kErrSuccess);
}

} // namespace standin::longconn
