// Records what a scan reports, and tells when its worker has ended.
//
// The worker owns copies of the host's callback and drops them when it ends; the recorder's
// callbacks carry a token whose last copy going marks that moment. So a test can wait for the
// end of a scan and then look at everything it reported, with nothing still to come:
//
//   FolderScanRecorder scan;
//   Quarvel::scanFolder(folder, scan.callback());
//   ASSERT_TRUE(scan.waitForEnd());
//   EXPECT_EQ(scan.results().size(), 3u);
#pragma once

#include "quarvel/Quarvel.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace quarvel::test {

struct FileResult {
    int code;
    std::string text;
    std::string path;
    friend bool operator==(const FileResult&, const FileResult&) = default;
};

struct FolderResult {
    int code;
    std::string text;
    std::string path;
    long index;
    long total;
    friend bool operator==(const FolderResult&, const FolderResult&) = default;
};

std::ostream& operator<<(std::ostream& out, const FileResult& result);
std::ostream& operator<<(std::ostream& out, const FolderResult& result);

namespace detail {

template <typename Result> class Recording {
public:
    void add(const Result& result) {
        std::lock_guard lock(m_mutex);
        m_results.push_back(result);
        m_changed.notify_all();
    }
    void end() {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }
    // Waits until the predicate holds over the results so far, or the scan ended.
    bool waitUntil(const std::function<bool(const std::vector<Result>&, bool ended)>& done,
                   std::chrono::seconds limit) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return done(m_results, m_ended); });
    }
    std::vector<Result> results() {
        std::lock_guard lock(m_mutex);
        return m_results;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Result> m_results;
    bool m_ended = false;
};

// Marks the recording ended when the last copy of a callback goes.
template <typename Result> class EndToken {
public:
    explicit EndToken(std::shared_ptr<Recording<Result>> recording) : m_recording(std::move(recording)) {}
    EndToken(const EndToken&) = delete;
    EndToken& operator=(const EndToken&) = delete;
    ~EndToken() { m_recording->end(); }

private:
    std::shared_ptr<Recording<Result>> m_recording;
};

} // namespace detail

template <typename Result, typename Callback> class ScanRecorder {
public:
    // Runs on the worker before the result is recorded; may throw or call Quarvel.
    using Hook = std::function<void(const Result&)>;

    // A callback for one scan. Hand it to Quarvel and keep no copy, or the end never comes.
    Callback callback(Hook hook = {}) {
        auto token = std::make_shared<const detail::EndToken<Result>>(m_recording);
        return [recording = m_recording, token, hook](auto... arguments) {
            const Result result{arguments...};
            recording->add(result);
            if (hook) {
                hook(result);
            }
        };
    }

    // Waits until the worker has let go of the callback: the scan has ended.
    bool waitForEnd(std::chrono::seconds limit = std::chrono::seconds(120)) {
        return m_recording->waitUntil([](const auto&, bool ended) { return ended; }, limit);
    }
    // Waits until at least `count` results have arrived (or the scan ended).
    bool waitForResults(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(120)) {
        return m_recording->waitUntil(
            [count](const auto& results, bool ended) { return ended || results.size() >= count; }, limit);
    }
    std::vector<Result> results() { return m_recording->results(); }

private:
    std::shared_ptr<detail::Recording<Result>> m_recording = std::make_shared<detail::Recording<Result>>();
};

using FileScanRecorder = ScanRecorder<FileResult, ScanCallback>;
using FolderScanRecorder = ScanRecorder<FolderResult, FolderScanCallback>;

} // namespace quarvel::test
