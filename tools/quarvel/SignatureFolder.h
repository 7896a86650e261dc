// The folder the engine library loads its signature databases from; the library reads no
// other, so this is what a person must fill when loading fails.
#pragma once

#include <string>

namespace quarvel::cli {

// libclamav's default database folder, or an empty text when it has none.
std::string signatureFolder();

// What is wrong with a signature folder, for the message when loading fails: "it does not
// exist", "it holds no database", or "" when it holds files that look like databases.
std::string signatureFolderProblem(const std::string& folder);

// libclamav's version text.
std::string engineVersion();

} // namespace quarvel::cli
