// Holds a Log_Mutex for the length of a scope.
#pragma once

#include "log/Log_Mutex.h"

class Log_Lock_Guard {
public:
    // Waits without time limit on a non-null lock; a failed wait leaves the scope unguarded.
    explicit Log_Lock_Guard(Log_Mutex* mutex) : m_mutex(mutex) {
        if (m_mutex != nullptr && m_mutex->lock(-1) != 0) {
            m_mutex = nullptr; // not owned: nothing to give back
        }
    }
    ~Log_Lock_Guard() {
        if (m_mutex != nullptr) {
            m_mutex->unlock();
        }
    }

    Log_Lock_Guard(const Log_Lock_Guard&) = delete;
    Log_Lock_Guard& operator=(const Log_Lock_Guard&) = delete;

private:
    Log_Mutex* m_mutex;
};
