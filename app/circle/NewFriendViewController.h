#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The circle tab's root screen, made plainly by the main tab bar, which titles it; the feed
// itself comes with the circle.
class NewFriendViewController : public ui::ViewController {};

} // namespace school
