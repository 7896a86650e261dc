#include "platform/NamedLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarvel::platform {

// Ownership is one atomic word, so that taking a free lock and giving it back cost no system
// call; the mutex and condition variable are only for threads that have to sleep until it is
// given back, and the owner wakes one of them only when there is one.
struct NamedLock::State {
    std::atomic<std::uint64_t> owner{0};    // the owner thread's key; 0 while free
    std::uint64_t count = 0;                // recursion depth; touched by the owner only
    bool abandoned = false;                 // the last owner ended while holding it (owner only)
    std::atomic<std::uint32_t> sleepers{0}; // threads waiting on `released`, counted under `mutex`
    std::atomic<bool> waking{false};        // a sleeper was woken and has not run yet
    std::mutex mutex;
    std::condition_variable released;

    bool tryTake(std::uint64_t key) {
        std::uint64_t expected = 0;
        return owner.compare_exchange_strong(expected, key);
    }

    // Makes the lock free and wakes a sleeper if there is one and none is on its way already.
    // The steps are sequentially consistent: either a sleeper's count is seen here, or its next
    // try sees the lock free. A sleeper holds the mutex from counting itself until it waits and
    // clears `waking` whenever its wait ends, so a set `waking` always has a thread to clear it.
    void giveBack() {
        owner.store(0);
        if (sleepers.load() != 0 && !waking.exchange(true)) {
            const std::lock_guard guard(mutex);
            if (sleepers.load() != 0) {
                released.notify_one();
            } else {
                waking.store(false);
            }
        }
    }
};

namespace {

std::atomic<std::uint64_t> g_nextThreadKey{1};

// Trivially destructible, so still usable by destructors that run after the thread's owned-lock
// list is gone (static objects destroyed at exit).
thread_local std::uint64_t t_key = 0;
thread_local bool t_ended = false;

std::uint64_t threadKey() {
    if (t_key == 0) {
        t_key = g_nextThreadKey.fetch_add(1, std::memory_order_relaxed);
    }
    return t_key;
}

// The locks the calling thread owns. When the thread ends, its destructor abandons each of them,
// so a thread that forgets to unlock (or is ended while holding) never blocks the others forever.
struct OwnedLocks {
    std::vector<std::shared_ptr<NamedLock::State>> owned;

    ~OwnedLocks() {
        t_ended = true;
        const std::uint64_t key = threadKey();
        for (const auto& state : owned) {
            if (state->owner.load(std::memory_order_relaxed) != key) {
                continue;
            }
            state->count = 0;
            state->abandoned = true;
            state->giveBack();
        }
    }
};

thread_local OwnedLocks t_owned;

// The calling thread's list, or null once the thread is ending: locks taken then are not tracked.
std::vector<std::shared_ptr<NamedLock::State>>* ownedLocks() {
    return t_ended ? nullptr : &t_owned.owned;
}

// The named locks of the process. Entries of locks nobody refers to any more are dropped on the
// next open.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<NamedLock::State>> locks;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

NamedLock::NamedLock(std::string_view name) : m_name(name) {
    if (m_name.empty()) {
        m_state = std::make_shared<State>();
        return;
    }
    Registry& reg = registry();
    std::lock_guard guard(reg.mutex);
    std::erase_if(reg.locks, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<State>& slot = reg.locks[m_name];
    m_state = slot.lock();
    m_joined = m_state != nullptr;
    if (!m_state) {
        m_state = std::make_shared<State>();
        slot = m_state;
    }
}

NamedLock::~NamedLock() = default;
NamedLock::NamedLock(NamedLock&&) noexcept = default;
NamedLock& NamedLock::operator=(NamedLock&&) noexcept = default;

namespace {

// The logger holds its lock for about a microsecond per line: a thread that finds it taken looks
// again for a few microseconds before it goes to sleep, which spares both sides a system call.
constexpr int kSpins = 200;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

Result<void> NamedLock::lock(int timeoutMs, bool* abandoned) {
    if (abandoned != nullptr) {
        *abandoned = false;
    }
    if (!m_state) {
        return failure(EBADF, "lock", m_name);
    }
    State& state = *m_state;
    const std::uint64_t key = threadKey();
    if (state.owner.load(std::memory_order_relaxed) == key) {
        ++state.count;
        return {};
    }
    auto* const owned = ownedLocks();
    if (owned != nullptr) {
        owned->reserve(owned->size() + 1); // so that taking ownership cannot fail half-way
    }
    bool taken = state.tryTake(key);
    // The clock is read only by a caller that has to wait: a free lock costs no clock read.
    const auto deadline = taken ? std::chrono::steady_clock::time_point()
                                : std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = !taken && timeoutMs == 0;
    while (!taken && !timedOut) {
        for (int spin = 0; !taken && spin < kSpins; ++spin) {
            cpuRelax();
            taken = state.owner.load(std::memory_order_relaxed) == 0 && state.tryTake(key);
        }
        if (taken) {
            break;
        }
        // Sleep until woken, then spin again: a woken thread may find the lock taken anew.
        std::unique_lock guard(state.mutex);
        state.sleepers.fetch_add(1);
        if (!(taken = state.tryTake(key))) {
            if (timeoutMs < 0) {
                state.released.wait(guard);
            } else if (state.released.wait_until(guard, deadline) == std::cv_status::timeout) {
                taken = state.tryTake(key);
                timedOut = !taken;
            }
            state.waking.store(false); // on its way: the next give-back may wake another
        }
        state.sleepers.fetch_sub(1);
    }
    if (!taken) {
        return failure(ETIMEDOUT, "lock", m_name);
    }
    state.count = 1;
    if (owned != nullptr) {
        owned->push_back(m_state);
    }
    const bool wasAbandoned = std::exchange(state.abandoned, false);
    if (abandoned != nullptr) {
        *abandoned = wasAbandoned;
    }
    return {};
}

Result<void> NamedLock::unlock() {
    if (!m_state) {
        return failure(EBADF, "unlock", m_name);
    }
    State& state = *m_state;
    if (state.owner.load(std::memory_order_relaxed) != threadKey()) {
        return failure(EPERM, "unlock", m_name);
    }
    if (--state.count != 0) {
        return {};
    }
    state.giveBack();
    if (auto* const owned = ownedLocks()) {
        const auto it = std::find(owned->begin(), owned->end(), m_state);
        if (it != owned->end()) {
            owned->erase(it);
        }
    }
    return {};
}

} // namespace quarvel::platform
