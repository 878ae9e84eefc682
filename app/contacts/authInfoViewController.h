#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The new-friends screen (the friend requests), made plainly; the screen itself comes with
// the contacts' friend requests.
class authInfoViewController : public ui::ViewController {};

} // namespace school
