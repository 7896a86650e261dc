// What loading a damaged index costs in memory. A suite of its own: it replaces the global
// operator new to see the largest single request, and refuses requests past a limit so that a
// loader that trusts a length prefix fails here instead of taking gigabytes.
#include "quarantine/MarnIsolateList.h"
#include "util/TempDrives.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};
constexpr std::size_t kRefusedFrom = std::size_t{16} << 20;

void* allocate(std::size_t size) {
    if (g_watching.load()) {
        std::size_t seen = g_largest.load();
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
        if (size >= kRefusedFrom) {
            throw std::bad_alloc();
        }
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

using namespace quarvel::quarantine;

TEST(IndexMemory, NoLengthOrCountAsksForMoreThanTheFileHolds) {
    TempDrives drives;
    const char c = drives.add();
    const std::string file = TempDrives::text(c, "KVXISOLateFiles.desc");
    const std::string head = "22 serialization::archive 18 0 0 0 0 ";
    const std::string cases[] = {
        "4000000000 x",                                           // the signature's length
        head + "1 0 0 0 4000000000 x",                            // a key's length
        head + "1 0 0 0 16 0123456789abcdef 0 0 100000000 C:\\a", // a path cut short
        head + "18446744073709551615 0 0 0 1 k 0 0 1 p 1 i",      // the count
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        TempDrives::write(TempDrives::native(file), bytes);
        MarnIsolateList list;
        g_largest = 0;
        g_watching = true;
        const IndexFileState state = list.load(file);
        g_watching = false;
        EXPECT_EQ(state, IndexFileState::unreadable);
        EXPECT_LE(g_largest.load(), 4096u); // the file's bytes and small bookkeeping
    }
}
