// What the fuzz targets share: the libFuzzer entry points, a check that stops the run with a
// message when an invariant fails, a scratch folder for the process, and the single-byte
// locale the targets run under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace quarvel::fuzz {

// Aborts (a crash libFuzzer keeps as an input) when the condition is false.
void require(bool condition, const char* what);

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A fresh folder for this process, removed at its end.
const std::filesystem::path& scratchFolder();

// Makes the single-byte locale (ISO-8859-1) the process's, where the C library counts bytes
// above 127 as letters; stays in "C" when it cannot be built. Tells which on standard error.
void useSingleByteLocale();

} // namespace quarvel::fuzz
