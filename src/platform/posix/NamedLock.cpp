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

// The locks the calling thread owns. When the thread ends, its destructor abandons each of them,
// so a thread that forgets to unlock (or is ended while holding) never blocks the others forever.
struct OwnedLocks {
    const std::uint64_t key = g_nextThreadKey.fetch_add(1, std::memory_order_relaxed);
    std::vector<std::shared_ptr<NamedLock::State>> owned;

    ~OwnedLocks() {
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
    OwnedLocks& me = t_owned;
    std::unique_lock guard(state_->mutex);
    if (state_->owner == me.key) {
        ++state_->count;
        return LockWait::acquired;
    }
    me.owned.reserve(me.owned.size() + 1); // so that taking ownership cannot fail half-way
    const auto isFree = [this] { return state_->owner == 0; };
    if (timeoutMs < 0) {
        state_->released.wait(guard, isFree);
    } else if (!state_->released.wait_for(guard, std::chrono::milliseconds(timeoutMs), isFree)) {
        setLastError(ETIMEDOUT);
        return LockWait::timedOut;
    }
    state_->owner = me.key;
    state_->count = 1;
    me.owned.push_back(state_);
    return std::exchange(state_->abandoned, false) ? LockWait::abandoned : LockWait::acquired;
}

bool NamedLock::unlock() {
    if (!state_) {
        setLastError(EBADF);
        return false;
    }
    OwnedLocks& me = t_owned;
    {
        std::lock_guard guard(state_->mutex);
        if (state_->owner != me.key) {
            setLastError(EPERM);
            return false;
        }
        if (--state_->count != 0) {
            return true;
        }
        state_->owner = 0;
    }
    state_->released.notify_one();
    const auto it = std::find(me.owned.begin(), me.owned.end(), state_);
    if (it != me.owned.end()) {
        me.owned.erase(it);
    }
    return true;
}

} // namespace quarvel::platform
