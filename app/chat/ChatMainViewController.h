#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The chat tab's root screen. The main tab bar makes it plainly and titles it; the screen
// itself comes with the chat.
class ChatMainViewController : public ui::ViewController {};

}  // namespace school
