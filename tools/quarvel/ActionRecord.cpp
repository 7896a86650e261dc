/*
 * Builds the JSON objects that report one path's success or failure, and extracts the number a
 * failure is reported with.
 */
#include "ActionRecord.h"

#include "QuarantinePaths.h"

#include <boost/system/system_error.hpp>
#include <cerrno>
#include <system_error>

namespace quarvel::cli {

Json actionRecord(const char* type, const std::string& recordedPath) {
    Json object{{"type", type}};
    putText(object, "path", recordedPath);
    putText(object, "native_path", listedPath(recordedPath));
    return object;
}

Json failureRecord(const char* type, const std::string& typed, const std::string& reason, int code) {
    Json object{{"type", type}};
    putText(object, "path", typed);
    object["reason"] = reason;
    object["code"] = code;
    return object;
}

// The standard and Boost error classes are unrelated types, so each needs its own cast. An error
// code of zero means success and is passed over, so a failure is not reported as 0.
int codeOf(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error);
        system != nullptr && system->code()) {
        return system->code().value();
    }
    if (const auto* system = dynamic_cast<const boost::system::system_error*>(&error);
        system != nullptr && system->code()) {
        return system->code().value();
    }
    return EIO;
}

} // namespace quarvel::cli
