// How the platform layer reports failure, and the last error code of the calling thread.
//
// A call that can fail returns bool (false), std::optional<T> (nothing) or -1, and then sets
// lastError() to a C library error number (ENOENT, EACCES, ETIMEDOUT, ...): every system error is
// translated to one at this layer's boundary. Nothing in the layer throws, returns an enum of its
// own for a failure or returns an error number as its result. 0 means no error.
#pragma once

#include "platform/Result.h"

namespace quarvel::platform {

// The code the last failing platform call of this thread set.
int lastError() noexcept;

// Sets the calling thread's code; platform calls use it when they fail.
void setLastError(int code) noexcept;

// A failure's return: sets lastError() to `code` and gives `result` (false by default), as in
// `return fail(errno);`, `return fail(ENOENT, std::nullopt);` or `return fail(EINVAL, -1);`.
template <class Result = bool> Result fail(int code, Result result = Result{}) noexcept {
    setLastError(code);
    return result;
}

} // namespace quarvel::platform
