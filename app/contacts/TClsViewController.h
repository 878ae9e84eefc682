#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// A teacher's classes, made plainly; the screen itself comes with the contacts' rosters.
class TClsViewController : public ui::ViewController {};

} // namespace school
