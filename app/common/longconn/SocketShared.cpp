/*
 * Gives the long connection's socket and its delegate through the current AppEnvironment, so
 * callers reach whichever socket and delegate that environment holds.
 */
#include "common/longconn/SocketShared.h"

#include "common/environment/AppEnvironment.h"

namespace school {

std::shared_ptr<net::SocketClient> SocketShared::sharedSocket() {
    return AppEnvironment::current().socket();
}

void SocketShared::setDelegate(std::shared_ptr<net::SocketClientDelegate> delegate) {
    AppEnvironment::current().setSocketDelegate(std::move(delegate));
}

std::shared_ptr<net::SocketClientDelegate> SocketShared::delegate() {
    return AppEnvironment::current().socketDelegate();
}

} // namespace school
