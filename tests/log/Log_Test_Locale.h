// A locale of this system in which a sample of non-ASCII text has a multibyte form, for the cases
// that follow such text through the logger: UTF-8 on POSIX, the Western code page on Windows,
// whose C runtime has no UTF-8 locale. posix/ and win32/ give it.
#pragma once

namespace log_test {

struct Sample_Locale {
    const char* name;    // as setlocale and the logger's locale option take it
    const wchar_t* text; // "Grüße €" and, where the locale has them, more scripts
    const char* bytes;   // the text's form in the locale
    wchar_t letter;      // 'é'
    const char* letter_bytes;
};

const Sample_Locale& sample_locale();

} // namespace log_test
