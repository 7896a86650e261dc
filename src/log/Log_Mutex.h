// The lock through which the logger serialises its writers.
#pragma once

class Log_Mutex {
public:
    // The order of these operations is the layout (slots 0 to 4): never reorder, insert or remove one.
    virtual int open(const char* name) = 0; // 0, or the system error code
    virtual int close(int ignored) = 0;     // 0
    virtual int lock(int timeout_ms) = 0;   // -1 waits without limit; 0 when owned
    virtual int unlock() = 0;               // 0
    virtual const char* name() const = 0;

protected:
    ~Log_Mutex() = default;
};
