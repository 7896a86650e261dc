// The library's scan workers are detached threads: after a scan's last callback its worker still
// gives back its hold on the compiled engine, and after uninit that frees the engine. A process
// that exits meanwhile cuts this short (leak checkers then see a half-freed engine), so the
// command waits, briefly, until the threads started since a mark have ended.
#pragma once

#include <chrono>
#include <cstddef>

namespace quarvel::cli {

class WorkerDrain {
public:
    // Counts the process's threads now.
    WorkerDrain();
    // Waits until no more threads run than at construction, at most `limit`.
    void wait(std::chrono::milliseconds limit = std::chrono::seconds(2)) const;

private:
    std::size_t m_threads;
};

} // namespace quarvel::cli
