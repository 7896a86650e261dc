// A host outside the tree: scans the one file it is given and prints what the library reports.
// Exit status 0 clean, 1 virus found, 2 anything else. With --quarantine it quarantines the file
// by its native path instead, on drive Q, and restores and purges it.
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <quarvel/Quarvel.h>
#include <string>

namespace {

int failed(const char* what) {
    std::cerr << "host: " << what << ": " << std::strerror(errno) << "\n";
    return 2;
}

int quarantine(const std::string& file) {
    if (!Quarvel::isolateFile(file, "Host.Test", true)) {
        return failed("isolateFile");
    }
    for (const MarnIsolateFile& listed : Quarvel::getIsolateFiles("Q")) {
        std::cout << "listed " << listed.path << " " << listed.fileSize << " " << listed.info << "\n";
    }
    if (!Quarvel::unisolateFile(file)) {
        return failed("unisolateFile");
    }
    std::cout << "restored\n";
    if (!Quarvel::isolateFile(file, "", false)) {
        return failed("isolateFile");
    }
    if (!Quarvel::purgeFile(file)) {
        return failed("purgeFile");
    }
    std::cout << "purged, " << Quarvel::getIsolateFiles("Q").size() << " left\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--quarantine") {
        return quarantine(argv[2]);
    }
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
