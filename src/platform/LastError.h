// The last error code of the calling thread, as the platform calls leave it.
//
// Codes are C library error numbers (ENOENT, EACCES, ETIMEDOUT, ...): every system error is
// translated to one at this layer's boundary. 0 means no error.
#pragma once

namespace quarvel::platform {

// The code the last failing platform call of this thread set.
int lastError() noexcept;

// Sets the calling thread's code; platform calls use it when they fail.
void setLastError(int code) noexcept;

} // namespace quarvel::platform
