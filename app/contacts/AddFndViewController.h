#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The add-friend screen (by account or QR code), made plainly; the screen itself comes with the contacts' friend requests.
class AddFndViewController : public ui::ViewController {};

} // namespace school
