#pragma once

#include <memory>
#include <string>

namespace school {

// The look of the scan frame and the area in which codes are read.
struct ScanViewStyle {
    // How far the frame stands above the screen's centre, in points.
    double centerUpOffset = 0;
    int cornerStyle = 0;
    double frameLineWidth = 0;
    double cornerWidth = 0;
    double cornerHeight = 0;
    int animationStyle = 0;
    std::string animationImageName;

    // The frame of the app's scans: 44 points above the centre, corners 24 points long and
    // 6 wide, the moving line (animation style 0) in the picture given.
    static std::shared_ptr<ScanViewStyle> corners(int cornerStyle, std::string animationImageName) {
        auto style = std::make_shared<ScanViewStyle>();
        style->centerUpOffset = 44;
        style->cornerStyle = cornerStyle;
        style->frameLineWidth = 6;
        style->cornerWidth = 24;
        style->cornerHeight = 24;
        style->animationStyle = 0;
        style->animationImageName = std::move(animationImageName);
        return style;
    }
};

} // namespace school
