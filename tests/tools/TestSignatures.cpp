#include "TestSignatures.h"

#include <clamav.h>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quarvel::test {
namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xf]);
    }
    return text;
}

std::string md5Hex(const std::string& data) {
    static const bool initialised = cl_init(CL_INIT_DEFAULT) == CL_SUCCESS;
    (void)initialised;
    unsigned char digest[16];
    unsigned int size = sizeof digest;
    if (cl_hash_data("md5", data.data(), data.size(), digest, &size) == nullptr) {
        throw std::runtime_error("md5 failed");
    }
    return hex(digest, size);
}

} // namespace

std::filesystem::path testDatabaseFolder() {
    const char* folder = std::getenv("QUARVEL_TEST_DB_DIR");
    return folder == nullptr ? std::filesystem::path() : std::filesystem::path(folder);
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void removeTestSignatures() {
    const auto folder = testDatabaseFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::filesystem::remove_all(entry.path());
    }
}

void installTestSignatures() {
    removeTestSignatures();
    const auto folder = testDatabaseFolder();
    const std::string marker(kMarkerText);
    writeFile(folder / "quarvel-test.ndb",
              std::string(kMarkerName) +
                  ":0:*:" + hex(reinterpret_cast<const unsigned char*>(marker.data()), marker.size()) + "\n");
    const std::string hashed(kHashedText);
    writeFile(folder / "quarvel-test.hdb",
              md5Hex(hashed) + ":" + std::to_string(hashed.size()) + ":" + kHashedName + "\n");
}

} // namespace quarvel::test
