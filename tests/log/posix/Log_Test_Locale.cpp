/*
 * Supplies one UTF-8 locale with matching wide and multibyte texts, built on the first call and
 * shared by reference.
 */
#include "../Log_Test_Locale.h"

namespace log_test {

// The narrow literal is split before "e" because a hex escape would swallow that letter as another
// digit.
const Sample_Locale& sample_locale() {
    // Two-, three- and four-byte sequences.
    static const Sample_Locale utf8{"C.UTF-8", L"Gr\u00fc\u00dfe \u20ac \u65e5\u672c \U0001F600",
                                    "Gr\xc3\xbc\xc3\x9f"
                                    "e \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
                                    L'\u00e9', "\xc3\xa9"};
    return utf8;
}

} // namespace log_test
