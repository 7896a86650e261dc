#include "platform/NamedLock.h"

#include "platform/LastError.h"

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

struct NamedLock::State {
    std::mutex mutex;
    std::condition_variable released;
    std::uint64_t owner = 0; // the owner thread's key; 0 while free
    std::uint64_t count = 0; // recursion depth of the owner
    bool abandoned = false;  // the last owner ended while holding it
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
            {
                std::lock_guard guard(state->mutex);
                if (state->owner != key) {
                    continue;
                }
                state->owner = 0;
                state->count = 0;
                state->abandoned = true;
            }
            state->released.notify_one();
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

NamedLock::NamedLock(std::string_view name) : name_(name) {
    if (name_.empty()) {
        state_ = std::make_shared<State>();
        return;
    }
    Registry& reg = registry();
    std::lock_guard guard(reg.mutex);
    std::erase_if(reg.locks, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<State>& slot = reg.locks[name_];
    state_ = slot.lock();
    joined_ = state_ != nullptr;
    if (!state_) {
        state_ = std::make_shared<State>();
        slot = state_;
    }
}

NamedLock::~NamedLock() = default;
NamedLock::NamedLock(NamedLock&&) noexcept = default;
NamedLock& NamedLock::operator=(NamedLock&&) noexcept = default;

LockWait NamedLock::lock(int timeoutMs) {
    if (!state_) {
        setLastError(EBADF);
        return LockWait::failed;
    }
    const std::uint64_t key = threadKey();
    auto* const owned = ownedLocks();
    std::unique_lock guard(state_->mutex);
    if (state_->owner == key) {
        ++state_->count;
        return LockWait::acquired;
    }
    if (owned != nullptr) {
        owned->reserve(owned->size() + 1); // so that taking ownership cannot fail half-way
    }
    const auto isFree = [this] { return state_->owner == 0; };
    if (timeoutMs < 0) {
        state_->released.wait(guard, isFree);
    } else if (!state_->released.wait_for(guard, std::chrono::milliseconds(timeoutMs), isFree)) {
        setLastError(ETIMEDOUT);
        return LockWait::timedOut;
    }
    state_->owner = key;
    state_->count = 1;
    if (owned != nullptr) {
        owned->push_back(state_);
    }
    return std::exchange(state_->abandoned, false) ? LockWait::abandoned : LockWait::acquired;
}

bool NamedLock::unlock() {
    if (!state_) {
        setLastError(EBADF);
        return false;
    }
    const std::uint64_t key = threadKey();
    {
        std::lock_guard guard(state_->mutex);
        if (state_->owner != key) {
            setLastError(EPERM);
            return false;
        }
        if (--state_->count != 0) {
            return true;
        }
        state_->owner = 0;
    }
    state_->released.notify_one();
    if (auto* const owned = ownedLocks()) {
        const auto it = std::find(owned->begin(), owned->end(), state_);
        if (it != owned->end()) {
            owned->erase(it);
        }
    }
    return true;
}

} // namespace quarvel::platform
