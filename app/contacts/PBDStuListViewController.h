#pragma once

#include "platform/ui/ViewController.h"

namespace school {

// A parent's bound students, made plainly; the screen itself comes with the contacts' rosters.
class PBDStuListViewController : public ui::ViewController {};

} // namespace school
