// The error number of a quarantine result, for cases that check why an operation failed.
#pragma once

#include "platform/Result.h"
#include "quarantine/QuarantineResult.h"

inline int errorCode(const quarvel::platform::Error& error) {
    return error.code;
}
inline int errorCode(const quarvel::quarantine::Failure& failure) {
    return failure.error.code;
}

// 0 when the operation was done, else the error number it failed with.
template <class Result> int codeOf(const Result& result) {
    return result ? 0 : errorCode(result.error());
}
