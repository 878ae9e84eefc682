#pragma once

namespace school {

// What the opener of a scan (Screens::scan) may ask of the scan screen without naming it.
// After handing a text over, the screen keeps its camera off and "请稍后" over its frame, since
// a camera that still sees the code would hand it over again at every frame; an opener whose
// outcome opens nothing above it (an alert, a toast) leaves the user there and says so.
class ScanScreen {
public:
    virtual ~ScanScreen() = default;
    // Reads codes again, when the screen shows and its camera is off.
    virtual void scanAgain() = 0;
};

} // namespace school
