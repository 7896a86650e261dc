// The buffer a writer builds one line in: on the calling thread's stack while the line is short,
// as most are, and on the heap when it is long, so that neither a long line nor a thread with a
// small stack is a danger and a short line costs no allocation.
#pragma once

#include <cstddef>
#include <memory>

template <class CHAR> class Log_Line_Buffer {
public:
    // Room for `capacity` characters, terminator included; the contents start undefined.
    explicit Log_Line_Buffer(std::size_t capacity) : m_capacity(capacity) {
        if (capacity > inline_capacity) {
            m_heap = std::make_unique_for_overwrite<CHAR[]>(capacity);
        }
    }
    Log_Line_Buffer(const Log_Line_Buffer&) = delete;
    Log_Line_Buffer& operator=(const Log_Line_Buffer&) = delete;

    CHAR* data() noexcept { return m_heap ? m_heap.get() : m_inline; }
    std::size_t size() const noexcept { return m_capacity; }

    // 8 KiB on the stack, whatever the character's width.
    static constexpr std::size_t inline_capacity = 8192 / sizeof(CHAR);

private:
    CHAR m_inline[inline_capacity];
    std::unique_ptr<CHAR[]> m_heap;
    std::size_t m_capacity;
};
