// How a call that can fail says so: it returns a Result<T>, the value or an Error that holds the
// C library error number (ENOENT, EACCES, ETIMEDOUT, ...; a system's own codes are translated to
// one where the error is made), the step that failed (a static text naming the system call or
// operation, such as "openat") and the path text it failed on. Result<void> is done or an Error.
// Nothing is kept per thread: the error travels with the result, so cleanup on the way out cannot
// overwrite it.
#pragma once

#include <cerrno>
#include <concepts>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace quarvel::platform {

// Why a call failed. `step` points at a static text; `path` is the text the step was given (drive
// form or native, as the caller passed it), empty when the step names no path.
struct Error {
    int code = 0;
    const char* step = "";
    std::string path;

    // The path, or a folder or drive on the way to it, does not exist.
    bool notFound() const noexcept { return code == ENOENT || code == ENOTDIR; }
};

// The code means the path, or a folder or drive on the way to it, does not exist.
inline bool isNotFound(int code) noexcept {
    return code == ENOENT || code == ENOTDIR;
}

// A failure with the code given, as in `return failure(ENOENT, "stat", path);`.
inline Error failure(int code, const char* step, std::string_view path = {}) {
    return Error{code, step, std::string(path)};
}
// A failure with errno as the code, read before anything else can change it.
inline Error errnoFailure(const char* step, std::string_view path = {}) {
    const int code = errno;
    return Error{code, step, std::string(path)};
}

// The value a call gives, or why it failed. Reading the value of an error (or the error of a
// value) is a fault in the caller and ends the process: nothing in the layer throws. A layer
// above may give its own error type E, made from an Error where it passes one on.
template <class T, class E = Error> class [[nodiscard]] Result {
    static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, E>);

public:
    using value_type = T;
    using error_type = E;

    Result()
        requires std::is_default_constructible_v<T>
        : m_state(std::in_place_index<0>) {}
    template <class U = T>
        requires(std::is_constructible_v<T, U> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
                 !std::is_same_v<std::remove_cvref_t<U>, E>)
    Result(U&& value) : m_state(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}
    // An error that E is made from (an Error, for a layer's own error type).
    template <class G>
        requires(!std::is_same_v<std::remove_cvref_t<G>, E> &&
                 !std::is_same_v<std::remove_cvref_t<G>, Result> && std::is_constructible_v<E, G> &&
                 !std::is_constructible_v<T, G>)
    Result(G&& error) : m_state(std::in_place_index<1>, E(std::forward<G>(error))) {}

    bool has_value() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & { return *get<0>(); }
    const T& value() const& { return *get<0>(); }
    T&& value() && { return std::move(*get<0>()); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return get<0>(); }
    const T* operator->() const { return get<0>(); }

    template <class U> T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }
    template <class U> T value_or(U&& fallback) && {
        return has_value() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
    }

    // Equal to a value when it holds one equal to it, as std::expected compares.
    template <class U>
        requires(!std::is_same_v<U, Result> && !std::is_same_v<U, E> &&
                 requires(const T& held, const U& other) {
                     { held == other } -> std::convertible_to<bool>;
                 })
    friend bool operator==(const Result& result, const U& value) {
        return result.has_value() && *result == value;
    }

    E& error() & { return *get<1>(); }
    const E& error() const& { return *get<1>(); }
    E&& error() && { return std::move(*get<1>()); }

private:
    template <std::size_t I> auto* get() {
        auto* held = std::get_if<I>(&m_state);
        if (held == nullptr) {
            std::abort();
        }
        return held;
    }
    template <std::size_t I> const auto* get() const {
        const auto* held = std::get_if<I>(&m_state);
        if (held == nullptr) {
            std::abort();
        }
        return held;
    }

    std::variant<T, E> m_state;
};

// Done, or why not.
template <class E> class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Result() noexcept = default;
    Result(E error) : m_error(std::move(error)) {}
    template <class G>
        requires(!std::is_same_v<std::remove_cvref_t<G>, E> &&
                 !std::is_same_v<std::remove_cvref_t<G>, Result> && std::is_constructible_v<E, G>)
    Result(G&& error) : m_error(E(std::forward<G>(error))) {}

    bool has_value() const noexcept { return !m_error; }
    explicit operator bool() const noexcept { return has_value(); }
    void value() const {
        if (m_error) {
            std::abort();
        }
    }
    void operator*() const { value(); }

    E& error() & { return checked(); }
    const E& error() const& { return const_cast<Result*>(this)->checked(); }
    E&& error() && { return std::move(checked()); }

private:
    E& checked() {
        if (!m_error) {
            std::abort();
        }
        return *m_error;
    }

    std::optional<E> m_error;
};

} // namespace quarvel::platform
