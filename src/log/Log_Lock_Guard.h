// Holds a Log_Mutex for the length of a scope.
#pragma once

#include "log/Log_Mutex.h"

class Log_Lock_Guard {
public:
    // Waits without time limit on a non-null lock; a failed wait leaves the scope unguarded.
    explicit Log_Lock_Guard(Log_Mutex* mutex) : mutex_(mutex) {
        if (mutex_ != nullptr && mutex_->lock(-1) != 0) {
            mutex_ = nullptr; // not owned: nothing to give back
        }
    }
    ~Log_Lock_Guard() {
        if (mutex_ != nullptr) {
            mutex_->unlock();
        }
    }

    Log_Lock_Guard(const Log_Lock_Guard&) = delete;
    Log_Lock_Guard& operator=(const Log_Lock_Guard&) = delete;

private:
    Log_Mutex* mutex_;
};
