/*
 * Prints results as tuples for GoogleTest's failure messages, with text and path in quotes so that
 * empty strings stay visible.
 */
#include "support/ScanRecorder.h"

namespace quarvel::test {

std::ostream& operator<<(std::ostream& out, const FileResult& result) {
    return out << "(" << result.code << ", \"" << result.text << "\", \"" << result.path << "\")";
}

std::ostream& operator<<(std::ostream& out, const FolderResult& result) {
    return out << "(" << result.code << ", \"" << result.text << "\", \"" << result.path << "\", "
               << result.index << ", " << result.total << ")";
}

} // namespace quarvel::test
