/*
 * Hands texts to the platform's multibyte conversions, answering null with an empty string before
 * they are called.
 */
#include "log/Log_Width.h"

#include "platform/WideText.h"

std::wstring log_to_wide(const char* text) {
    return text == nullptr ? std::wstring() : quarvel::platform::fromMultibyte(text, L'?');
}

std::string log_to_narrow(const wchar_t* text) {
    return text == nullptr ? std::string() : quarvel::platform::toMultibyte(text);
}
