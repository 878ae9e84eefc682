#pragma once

#include "platform/ui/ActionSheet.h"

namespace school {

// An action sheet that remembers which item it is about, for its owner.
class WFActionSheet : public ui::ActionSheet {
public:
    using ui::ActionSheet::ActionSheet;

    long actionIndex = 0;
};

} // namespace school
