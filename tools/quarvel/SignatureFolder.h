// The folder the library loads its signature databases from: the one QUARVEL_DATABASE names
// (scan --database sets it), else the engine library's default one. The library reads no other,
// so this is what a person must fill when loading fails.
#pragma once

#include <string>

namespace quarvel::cli {

// QUARVEL_DATABASE when set, else libclamav's default database folder; an empty text when
// there is none.
std::string signatureFolder();
// True when QUARVEL_DATABASE names the folder.
bool signatureFolderChosen();

// What is wrong with a signature folder, for the message when loading fails: "it does not
// exist", "it holds no database", or "" when it holds files that look like databases.
std::string signatureFolderProblem(const std::string& folder);

// libclamav's version text.
std::string engineVersion();

} // namespace quarvel::cli
