#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace core {

// A failure that travels as a value: a numeric code where the caller needs one,
// and a message for people.
struct Error {
    int code = 0;
    std::string message;
};

inline Error makeError(std::string message, int code = 0) {
    return Error{code, std::move(message)};
}

// Either a value or an Error. Nothing in the platform throws across a layer.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    const Error& error() const { return std::get<1>(m_state); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }

private:
    std::variant<T, Error> m_state;
};

// Success or an Error, for operations that produce nothing.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}
    static Status success() { return {}; }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

namespace detail {
template <class T> T takeValue(Result<T>&& result) {
    return std::move(result).value();
}
inline void takeValue(Status&&) {}
} // namespace detail

} // namespace core

// TRY(expression) evaluates a Result or a Status. On failure the enclosing function returns
// its error (as its own Result or Status); otherwise TRY gives the Result's value (nothing for
// a Status):  auto rows = TRY(db.query(sql));  TRY(writeItems(items));
#define TRY(expression)                                                                                      \
    ({                                                                                                       \
        auto try_result_ = (expression);                                                                     \
        if (!try_result_) return try_result_.error();                                                        \
        ::core::detail::takeValue(std::move(try_result_));                                                   \
    })
