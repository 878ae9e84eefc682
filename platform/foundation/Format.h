#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace foundation {

namespace detail {

// "No object": what "%@" prints as "(null)".
struct NoObject {};

// One argument of format(), held without copying where it can be. Arguments live until the
// end of the full expression that calls format(), so views and pointers stay valid.
using FormatArg = std::variant<NoObject, const Value*, Value, std::string_view, std::int64_t, std::uint64_t,
                               double, bool, const void*>;

template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class> inline constexpr bool kUnsupported = false;

template <class T> FormatArg toFormatArg(const T& arg) {
    using D = std::remove_cv_t<T>;
    if constexpr (std::is_array_v<D>) {
        return std::string_view(arg);
    } else if constexpr (std::is_same_v<D, Value>) {
        return &arg;
    } else if constexpr (std::is_same_v<D, bool>) {
        return arg;
    } else if constexpr (std::is_same_v<D, std::nullptr_t> || std::is_same_v<D, std::nullopt_t>) {
        return NoObject{};
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        if (!arg) return NoObject{};
        return std::string_view(arg);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string_view(arg);
    } else if constexpr (std::is_enum_v<D>) {
        return toFormatArg(static_cast<std::underlying_type_t<D>>(arg));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        return static_cast<std::int64_t>(arg);
    } else if constexpr (std::is_integral_v<D>) {
        return static_cast<std::uint64_t>(arg);
    } else if constexpr (std::is_floating_point_v<D>) {
        return static_cast<double>(arg);
    } else if constexpr (std::is_pointer_v<D>) {
        if (!arg) return NoObject{};
        return static_cast<const void*>(arg);
    } else if constexpr (IsSharedPtr<D>::value) {
        return toFormatArg(arg.get());
    } else if constexpr (IsOptional<D>::value) {
        if (!arg) return NoObject{};
        return toFormatArg(*arg);
    } else if constexpr (std::is_constructible_v<Value, const T&>) {
        return Value(arg);
    } else {
        static_assert(kUnsupported<T>, "format(): no conversion for this argument type");
    }
}

std::string formatArgs(const char* fmt, const FormatArg* args, std::size_t count);

} // namespace detail

// The platform's format strings, as the system's log lines and texts use them:
//   %@         any argument in its "%@" form (Value::describe(); "(null)" for no object)
//   %d %i %u   integers, with the length modifiers hh h l ll q z t j
//   %x %X %o   unsigned integers in hexadecimal or octal
//   %f %e %g   reals (%F %E %G %a %A too)
//   %s         a text; %c a byte, %C a code point; %p an address; %% a per cent sign
// with C's flags (- + space # 0), width and precision, "*" included. Integers take the width
// of their length modifier as C does ("%d" is 32 bits). A directive without an argument
// prints nothing; arguments left over are ignored; an unknown directive is printed as is.
template <class... Args> std::string format(const char* fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return detail::formatArgs(fmt, nullptr, 0);
    } else {
        const detail::FormatArg list[] = {detail::toFormatArg(args)...};
        return detail::formatArgs(fmt, list, sizeof...(Args));
    }
}

template <class... Args> std::string format(const std::string& fmt, const Args&... args) {
    return format(fmt.c_str(), args...);
}

} // namespace foundation
