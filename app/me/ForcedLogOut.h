#pragma once

namespace school {

// Ends the session after a change that invalidates it (a new password, a new phone number):
// tells the security server with "/logout" when the network is reachable, then posts
// "LogOut", which the main tab bar carries out (its own "/logout" included, so the server
// hears two). Whatever the road (answer, transport failure, no network), `isLogining` is set
// NO just before the post: a silent re-login still under way must not make the log-out
// handler ignore it, and its late answer is dropped by the session's log-out count.
void forcedLogOut();

} // namespace school
