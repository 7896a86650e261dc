// Message writers of Log_Impl_T and the level texts.
// PLACEHOLDER: trivial bodies so that the logger compiles until the real writers replace them.
#pragma once

#include "log/Log_Impl_T.h"

template <class IO, class LOCK, class CFG> int Log_Impl_T<IO, LOCK, CFG>::log_w(unsigned, const wchar_t*) {
    return 0; // placeholder
}

template <class IO, class LOCK, class CFG> int Log_Impl_T<IO, LOCK, CFG>::log(unsigned, const char*) {
    return 0; // placeholder
}

template <class IO, class LOCK, class CFG>
int Log_Impl_T<IO, LOCK, CFG>::log_msg_i_w(const wchar_t*, unsigned, unsigned, const wchar_t*) {
    return 0; // placeholder
}

template <class IO, class LOCK, class CFG>
int Log_Impl_T<IO, LOCK, CFG>::log_msg_i(const char*, unsigned, unsigned, const char*) {
    return 0; // placeholder
}

template <class IO, class LOCK, class CFG> const char* Log_Impl_T<IO, LOCK, CFG>::level_name(unsigned) {
    return "UNK"; // placeholder
}
