// Why an isolate or a restore did not do what was asked, from the reason the library left in
// errno, in words that name the real cause.
#pragma once

#include <exception>
#include <string>

namespace quarvel::cli {

// For isolateFile returning false with errno error.
std::string isolateFailure(const std::string& path, int error);
// For unisolateFile returning false with errno error; `shown` is the path as the user typed it.
std::string restoreFailure(const std::string& path, int error, const std::string& shown);
// For a source that isolateFile with deleteSource copied but could not delete (errno error, 0
// when the library did not say).
std::string sourceNotDeleted(int error);
// The one sentence for such a half move: "copied to quarantine, but the source could not be
// deleted: REASON; both are kept".
std::string halfMoveProblem(int error);
// For unisolateFile raising: a folder of the path that could not be created or queried, in the
// command's words (never the library's text).
std::string folderNotCreated(const std::string& path, const std::exception& error);
// For unisolateFile returning true with errno error set: the record or the stored copy stays.
std::string recordNotRemoved(int error);

} // namespace quarvel::cli
