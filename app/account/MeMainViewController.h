#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The "me" tab's root screen, made plainly by the main tab bar, which titles it; the screen
// itself (and its log-out confirmation) comes with the account screens.
class MeMainViewController : public ui::ViewController {};

}  // namespace school
