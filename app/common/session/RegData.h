#pragma once

#include "platform/foundation/Value.h"

namespace school {

// The sign-up scratch pad: filled by the scan screen, the web page, the log-in screen's
// password-reset choice, the binding screens and the sign-up and reset screens.
class RegData {
public:
    foundation::Value regInfo = foundation::Value(foundation::Dictionary{});
};

} // namespace school
