#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The message home, root of the first tab. The main tab bar makes it plainly and titles it;
// the screen itself comes with the message home.
class HomePageViewController : public ui::ViewController {};

}  // namespace school
