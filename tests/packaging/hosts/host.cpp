// A host outside the tree: scans the one file it is given and prints what the library reports.
// Exit status 0 clean, 1 virus found, 2 anything else.
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <optional>
#include <quarvel/Quarvel.h>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: host FILE\n";
        return 2;
    }
    if (!Quarvel::init()) {
        std::cerr << "host: no signature databases\n";
        return 2;
    }
    std::mutex mutex;
    std::condition_variable reported;
    std::optional<int> result;
    Quarvel::scanFile(argv[1], [&](int code, std::string text, std::string path) {
        const std::lock_guard lock(mutex);
        std::cout << path << ": "
                  << (code == 1   ? text + " FOUND"
                      : code == 0 ? "OK"
                                  : text + " ERROR")
                  << "\n";
        result = code;
        reported.notify_one();
    });
    std::unique_lock lock(mutex);
    reported.wait(lock, [&] { return result.has_value(); });
    lock.unlock();
    Quarvel::uninit();
    return *result == 0 ? 0 : *result == 1 ? 1 : 2;
}
