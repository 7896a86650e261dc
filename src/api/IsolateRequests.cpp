#include "api/IsolateRequests.h"

#include "api/ActivityLog.h"
#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/FileStatus.h"
#include "quarantine/IsolateBatch.h"
#include "quarantine/QuarantinePath.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

namespace quarvel::api {
namespace {

// A drive-form text with its letter in capitals, '/' read as '\', and its "." and ".." parts
// resolved by the text: C:\in\sub\..\f2 and c:/in/f2 give C:\in\f2.
std::string lexicalForm(const std::string& text) {
    std::vector<std::string_view> parts;
    const std::string_view rest = std::string_view(text).substr(2);
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t end = std::min(rest.find_first_of("\\/", at), rest.size());
        const std::string_view part = rest.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    const char letter = text.front();
    std::string form(1, letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter);
    form += ":";
    for (const std::string_view part : parts) {
        form += "\\";
        form += part;
    }
    return form;
}

// What makes two requests one file: the same text as read above, and the same file there.
struct NamedFile {
    std::string lexical;
    platform::FileIdentity identity;
    std::size_t passed; // its request among those handed on

    friend bool operator==(const NamedFile& a, const NamedFile& b) {
        return a.lexical == b.lexical && a.identity == b.identity;
    }
};

std::optional<NamedFile> namedFile(const std::string& text) {
    const auto native = platform::NativePath::of(platform::DriveText(text));
    if (!native) {
        return std::nullopt;
    }
    const auto identity = platform::fileIdentity(native);
    if (!identity) {
        return std::nullopt;
    }
    return NamedFile{lexicalForm(text), *identity, 0};
}

} // namespace

platform::Result<std::string> quarantineText(const std::string& path) {
    if (auto text = quarantine::quarantinePath(path)) {
        return std::move(*text);
    }
    return platform::failure(EINVAL, "drive", path);
}

platform::Result<platform::NativePath> restoreFolder(const std::string& folder) {
    auto text = quarantineText(folder);
    if (!text) {
        return std::move(text).error();
    }
    auto native = platform::NativePath::of(platform::DriveText(*text));
    if (!native) {
        return platform::failure(native.error(), "toNativePath", *text);
    }
    return native;
}

platform::Result<std::string> isolateText(const std::string& path) {
    auto text = quarantineText(path);
    if (!text) {
        return text;
    }
    // What the batch tells too: nothing to copy, so no store is made or locked for it.
    const auto kind = platform::pathKind(*text);
    if (kind && *kind == platform::PathKind::missing) {
        return platform::failure(ENOENT, "stat", *text);
    }
    return text;
}

quarantine::QuarantineResult<std::vector<MarnIsolateResult>>
isolateRequests(const std::vector<MarnIsolateRequest>& files, bool deleteSource) {
    std::vector<MarnIsolateResult> results(files.size());
    std::vector<MarnIsolateRequest> passed;
    std::vector<std::size_t> passedFrom;                          // the request each one came from
    std::vector<std::optional<std::size_t>> sameAs(files.size()); // for a request merged into one passed
    std::vector<NamedFile> named;
    std::vector<std::string> texts; // each request's path as worked with, for its line in the log
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto text = isolateText(files[i].path);
        texts.push_back(text ? *text : files[i].path);
        if (!text) {
            results[i] = {false, text.error().code};
            continue;
        }
        auto file = namedFile(*text);
        if (file) {
            if (const auto earlier = std::ranges::find(named, *file); earlier != named.end()) {
                sameAs[i] = earlier->passed;
                passed[earlier->passed].info = files[i].info; // the later text wins
                continue;
            }
            file->passed = passed.size();
            named.push_back(std::move(*file));
        }
        passed.push_back({std::move(*text), files[i].info});
        passedFrom.push_back(i);
    }
    // The batch's results, or the raised failure of a store folder that cannot be created or
    // queried, which fails every request handed on with its code.
    std::optional<quarantine::Failure> raised;
    if (!passed.empty()) {
        auto batch = quarantine::isolateFiles(passed, deleteSource);
        std::vector<MarnIsolateResult> done;
        if (batch) {
            done = std::move(*batch);
        } else {
            done.assign(passed.size(), MarnIsolateResult{false, batch.error().error.code});
            raised = std::move(batch).error();
        }
        for (std::size_t k = 0; k < done.size(); ++k) {
            results[passedFrom[k]] = done[k];
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (sameAs[i]) {
                results[i] = done[*sameAs[i]];
            }
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool handedOn = sameAs[i] || std::ranges::find(passedFrom, i) != passedFrom.end();
        logActivity({.operation = "isolate-batch",
                     .path = texts[i],
                     .info = files[i].info,
                     .detail = deleteSource ? "delete source" : "",
                     .done = results[i].isolated,
                     .error = results[i].error,
                     .raised = raised && handedOn});
    }
    if (raised) {
        return std::move(*raised);
    }
    return results;
}

} // namespace quarvel::api
