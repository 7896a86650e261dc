/* A stand-in for Windows' bcryptprimitives.dll, which Wine 8 lacks: Rust's standard library (in
   libclamav.dll) takes its random bytes from ProcessPrng there, and Windows 10 and later have it.
   scripts/test-windows.sh builds it into the test's Wine prefix only; it draws from the system's
   generator as the real one does. */
#include <windows.h>
#include <bcrypt.h>

BOOL WINAPI ProcessPrng(PBYTE data, SIZE_T size)
{
    while (size > 0) {
        ULONG chunk = size > 0x10000000 ? 0x10000000 : (ULONG)size;
        if (BCryptGenRandom(NULL, data, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            return FALSE;
        data += chunk;
        size -= chunk;
    }
    return TRUE;
}
