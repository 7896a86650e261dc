// One call of a front operation per case; the build decides which. Only good_calls compiles.
#include "log/Log_Bootstrap.h"
#include "log/Log_Front.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The parameters offer a value of each needed type, so a case is refused for its format and
// arguments, not for an undeclared name.
void calls(Log_Process_Logger* logger, const std::wstring& wide, const std::string& narrow, int n, long l,
           std::size_t z, double d, const wchar_t* runtime) {
#if defined(CASE_good_calls)
    log_inf(logger, "%s %d %ld %zu %.2f %ls", narrow.c_str(), n, l, z, d, wide.c_str());
    log_err_w(logger, L"%ls %s %d %ld %zu %.2f %5.1e %c %lc %p %% %x %lld", wide.c_str(), narrow.c_str(), n,
              l, z, d, d, 'c', L'w', static_cast<const void*>(logger), 7u, 1LL);
    // Each star takes an int of its own: 4 is the width for n, then 6 and 2 are the width and
    // precision for the string, five arguments for two conversions.
    log_wan_w(logger, L"%*d|%-*.*ls|", 4, n, 6, 2, wide.c_str());
    log_dbg_w(logger, L"no conversions %%");
    (void)runtime;
#elif defined(CASE_narrow_int_for_string)
    log_inf(logger, "%s", n);
#elif defined(CASE_narrow_too_few_arguments)
    log_err(logger, "%s %d", narrow.c_str());
#elif defined(CASE_wide_narrow_string_for_ls)
    log_inf_w(logger, L"%ls", narrow.c_str());
#elif defined(CASE_wide_wide_string_for_s)
    // In a wide format %s still stands for a narrow string; only %ls takes a wide one.
    log_inf_w(logger, L"%s", wide.c_str());
#elif defined(CASE_wide_int_for_string)
    log_vbs_w(logger, L"%ls", n);
#elif defined(CASE_wide_too_few_arguments)
    log_err_w(logger, L"%ls %d", wide.c_str());
#elif defined(CASE_wide_too_many_arguments)
    log_err_w(logger, L"%ls", wide.c_str(), n);
#elif defined(CASE_wide_percent_n)
    int written = 0;
    log_inf_w(logger, L"%ls%n", wide.c_str(), &written);
#elif defined(CASE_wide_long_for_d)
    // long is refused for %d even on platforms where it is as wide as int.
    log_inf_w(logger, L"%d", l);
#elif defined(CASE_wide_runtime_format)
    // The arguments can be checked only against a format known at compile time, which a pointer
    // parameter is not.
    log_inf_w(logger, runtime, n);
#endif
    (void)logger, (void)wide, (void)narrow, (void)n, (void)l, (void)z, (void)d, (void)runtime;
}
