// The INI reader and the logger's option loading over a file of any bytes, under a single-byte
// locale: values are cut to their buffer, and the loaded configuration keeps its limits.
#include "FuzzSupport.h"
#include "log/Log_Cfg.h"
#include "log/Log_Cfg_T.h"
#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <string>

using quarvel::fuzz::require;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarvel::fuzz::useSingleByteLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = (quarvel::fuzz::scratchFolder() / "options.ini").string();
    quarvel::test::TempDir::writeFile(file, quarvel::fuzz::bytesOf(data, size));

    // The first byte serves twice: it sets the buffer size, 0 to 63, and is still the first byte
    // of the file. A file starting with '[' (91) gets 91 % 64 = 27; an empty input has no byte to
    // read, so it gets 16.
    const std::size_t buffer = size == 0 ? 16 : data[0] % 64;
    for (const char* section : {"logger", " LOGGER ", "Logger", ""}) {
        // The last key is one byte above 127, which the single-byte locale may treat as a letter.
        for (const char* key : {"level", "LEVEL", "include", "", "\xe9"}) {
            const std::string value =
                quarvel::platform::readIniString(file, section, key, "default  ", buffer);
            // One byte of the buffer is kept for the terminator: size 16 allows 15 characters,
            // while sizes 0 and 1 allow only an empty value.
            require(value.size() + 1 <= (buffer == 0 ? 1 : buffer), "a value longer than its buffer");
            require(quarvel::platform::readIniString(file, section, key, "", 1024).size() <= 1023,
                    "a value longer than 1023 characters");
        }
    }

    Log_Cfg_T<Log_Cfg_Heap_Reg, Log_Cfg> cfg("marn.log", "Running Information", 0);
    require(cfg.load("logger", file.c_str()) == 0, "an INI source that did not open");
    // The floor holds whatever the file says: maxsize=1000 must still come out as 81920 or more.
    require(cfg.maxsize() >= 81920, "maxsize below its floor");
    require(cfg.charset() >= 0 && cfg.charset() <= 2, "charset outside 0 to 2");
    for (const auto* list : {&cfg.include(), &cfg.exclude()}) {
        for (const auto& item : *list) {
            require(!item.empty() && item.size() <= 399, "a list item empty or longer than 399");
        }
    }
    (void)cfg.accepts("a message", 0);
    return 0;
}
