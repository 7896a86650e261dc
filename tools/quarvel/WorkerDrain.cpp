#include "WorkerDrain.h"

#include "platform/ProcessThreads.h"

#include <thread>

namespace quarvel::cli {
namespace {

// Threads of this process; 0 where the system does not list them.
std::size_t threadCount() {
    return platform::processThreadCount().value_or(0);
}

} // namespace

WorkerDrain::WorkerDrain() : m_threads(threadCount()) {}

void WorkerDrain::wait(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (threadCount() > m_threads && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace quarvel::cli
