/*
 * Supplies the single-byte counterpart, code page 1252, where each wide character matches exactly
 * one byte, the euro sign being 0x80.
 */
#include "../Log_Test_Locale.h"

namespace log_test {

const Sample_Locale& sample_locale() {
    static const Sample_Locale western{".1252", L"Gr\u00fc\u00dfe \u20ac",
                                       "Gr\xfc\xdf"
                                       "e \x80",
                                       L'\u00e9', "\xe9"};
    return western;
}

} // namespace log_test
