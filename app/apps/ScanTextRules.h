#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace school {

// What one scanned text leads to under a scan purpose: the walk over its parts (split at ",",
// each "type:value" when it splits at ":" into exactly two fields), worked out without the
// screen, so that every text and purpose has exactly one outcome. The scan screen carries it
// out.
//
// Types of a part: "0" an account (the account QR code), "4" a student's activation code, "1"
// a parent's, "2" a teacher's. A walk stops at its first decisive outcome: one lookup, one
// result screen or one alert per scan.
struct ScanDecision {
    enum class Action {
        // The activation code `text` is looked up ("/bindinfo").
        Lookup,
        // The result screen shows the whole scanned text.
        ResultScreen,
        // The alert `text` with the button `button`; then `after`.
        Alert,
        // The screen closes, then the callback gets the account `text`.
        CloseAndCall,
        // The callback gets the account `text`; the screen stays, its camera off, until it
        // shows again or the caller hands it back (ScanScreen::scanAgain).
        Call,
        // An account part without a value: nothing more. "请稍后" stays and the camera stays
        // off until the screen shows again, as after a callback.
        Wait,
    };
    enum class After { Close, ScanAgain, Nothing };

    Action action = Action::Wait;
    std::string text;
    std::string button;
    After after = After::Nothing;
    // The slash form's alert comes after the screen has closed.
    bool closeFirst = false;
    // Log-in: the sign-up pad's "utype" the code part names (4 or 1), written before the lookup.
    std::optional<std::int64_t> utype;
    // Sign-up: the account of an account part, handed to the callback during the walk.
    std::optional<std::string> account;
    // How many parts the walk looked at (the sign-up and binding walks log each).
    std::size_t partsWalked = 0;

    bool operator==(const ScanDecision&) const = default;
};

namespace ScanPurpose {
inline constexpr const char* kLogin = "isLogin";
inline constexpr const char* kReg = "isReg";
inline constexpr const char* kBinding = "isBinding";
inline constexpr const char* kAddFriend = "isAddFriend";
} // namespace ScanPurpose

// The text split at every occurrence of the separator ("a,,b" gives "a", "", "b").
std::vector<std::string> splitScanText(const std::string& text, char separator);

// purposeUserType: the sign-up pad's "utype" (0 when it has none). Any purpose but the four
// named reads account parts for its caller, as adding a friend does.
ScanDecision decideScanText(const std::string& text, const std::string& purpose,
                            std::int64_t purposeUserType);

} // namespace school
