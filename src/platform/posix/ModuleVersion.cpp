// Version texts from the version section of ELF module files.
#include "platform/ModuleVersion.h"

#include "platform/Drives.h"
#include "platform/Module.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {
namespace {

constexpr std::string_view kVersionKey = "FileVersion=";
// Guards against a damaged header naming a huge section.
constexpr std::uint64_t kMaxSectionBytes = 1 << 20;

// Succeeds only if all size bytes were read; after a short read, out may be partly overwritten.
// The state is cleared first because an earlier short read leaves failbit set, and seekg would
// then fail.
bool readAt(std::ifstream& in, std::uint64_t offset, void* out, std::size_t size) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

std::optional<std::string> readBytes(std::ifstream& in, std::uint64_t offset, std::uint64_t size) {
    // Checked before the allocation, since size comes from the file: 1048576 bytes are accepted,
    // one more is refused.
    if (size > kMaxSectionBytes) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!readAt(in, offset, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

// The content of the version section of a file of one ELF class.
template <class Ehdr, class Shdr> std::optional<std::string> versionSection(std::ifstream& in) {
    Ehdr header{};
    // The table is read as an array of Shdr, so the entry size must match exactly. The last
    // condition keeps the index of the names section inside that array.
    if (!readAt(in, 0, &header, sizeof header) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum) {
        return std::nullopt;
    }
    // e_shnum is a 16-bit field, so this stays bounded without a limit of its own: at most 65535
    // entries of 64 bytes, about 4 MB.
    std::vector<Shdr> sections(header.e_shnum);
    if (!readAt(in, header.e_shoff, sections.data(), sections.size() * sizeof(Shdr))) {
        return std::nullopt;
    }
    const Shdr& namesHeader = sections[header.e_shstrndx];
    const auto names = readBytes(in, namesHeader.sh_offset, namesHeader.sh_size);
    if (!names) {
        return std::nullopt;
    }
    for (const Shdr& section : sections) {
        // sh_name is an offset into the names and must lie within them; a SHT_NOBITS section
        // occupies no bytes in the file to read.
        if (section.sh_name >= names->size() || section.sh_type == SHT_NOBITS) {
            continue;
        }
        // The string's own terminator ends the last name even if the table in the file lacks one,
        // so strcmp cannot run past it.
        const char* name = names->c_str() + section.sh_name;
        if (std::strcmp(name, QUARVEL_PLATFORM_VERSION_SECTION) == 0) {
            return readBytes(in, section.sh_offset, section.sh_size);
        }
    }
    return std::nullopt;
}

// Headers are read straight into structures without swapping bytes, so only files in this
// machine's order can be used. The first byte of probe is 1 on a little-endian machine and 0 on a
// big-endian one.
bool nativeByteOrder(unsigned char data) {
    const std::uint16_t probe = 1;
    const bool little = *reinterpret_cast<const unsigned char*>(&probe) == 1;
    return data == (little ? ELFDATA2LSB : ELFDATA2MSB);
}

// Records are texts separated by NUL, and the last match wins: "A=1\0FileVersion=2.5\0" gives
// "2.5". Without a match the result is empty.
std::string versionOfRecords(const std::string& records) {
    std::string version;
    std::size_t at = 0;
    while (at < records.size()) {
        // A last record without terminator makes find return npos; min limits it to the size, and
        // the step past end then finishes the loop.
        const std::size_t end = std::min(records.find('\0', at), records.size());
        const std::string_view record(records.data() + at, end - at);
        if (record.starts_with(kVersionKey)) {
            version = std::string(record.substr(kVersionKey.size()));
        }
        at = end + 1;
    }
    return version;
}

} // namespace

std::string fileVersionText(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) {
        return {};
    }
    std::ifstream in(*native, std::ios::binary);
    unsigned char ident[EI_NIDENT] = {};
    // The identification bytes have the same layout in both ELF classes, so they are checked
    // before the class selects the header types.
    if (!in || !readAt(in, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        !nativeByteOrder(ident[EI_DATA])) {
        return {};
    }
    // Stays empty for an unknown class or a file without a version section; both give an empty
    // text.
    std::optional<std::string> records;
    if (ident[EI_CLASS] == ELFCLASS64) {
        records = versionSection<Elf64_Ehdr, Elf64_Shdr>(in);
    } else if (ident[EI_CLASS] == ELFCLASS32) {
        records = versionSection<Elf32_Ehdr, Elf32_Shdr>(in);
    }
    return records ? versionOfRecords(*records) : std::string();
}

std::string moduleVersionText(int module) {
    const std::string file = moduleNativeFileName(module);
    return file.empty() ? std::string() : fileVersionText(file);
}

} // namespace quarvel::platform
