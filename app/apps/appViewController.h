#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// The apps tab's root screen (the raised centre tab), made plainly and without a title by
// the main tab bar; the screen itself comes with the apps tab.
class appViewController : public ui::ViewController {};

} // namespace school
