#pragma once

// The message codes the long connection answers, one handler each.
//
// To answer a new code: write its handler in a file of its own here (`Name<code>.cpp`,
// a function taking the Exchange), declare it below and add one line to the table in
// Handlers.cpp. The core has checked the frame and, unless the table says otherwise, the
// session; the handler reads the request, calls the directory and answers through the
// Exchange. Answers leave after the batch of frames they came in has been committed.

#include "standin/longconn/ServerCore.h"

#include <map>

namespace standin::longconn {

struct Handler {
    void (*handle)(const Exchange& ex);
    // False for the authentication itself: every other code needs an authenticated session.
    bool needsSession = true;
};

// By message code.
const std::map<int, Handler>& handlers();

void authenticate(const Exchange& ex); // 444, Authenticate444.cpp
void chat(const Exchange& ex);         // 200, Chat200.cpp
void unread(const Exchange& ex);       // 201, Unread201.cpp
void acknowledge(const Exchange& ex);  // 202, Acknowledge202.cpp

} // namespace standin::longconn
