// Text-mode files as the system the design comes from writes them: a line feed is stored as
// CR LF and CR LF reads back as a line feed; a lone CR stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::platform {

std::string toTextMode(std::string_view text);
// Appends text to bytes with each line feed stored as CR LF (toTextMode into a reused buffer).
void appendTextMode(std::string& bytes, std::string_view text);
std::string fromTextMode(std::string_view bytes);

enum class ReadResult { ok, notFound, failed };

// Reads a whole file (a path text) in text mode into text. notFound when the path or its drive
// does not exist; failed for any other error (a folder, a read error).
ReadResult readTextFile(std::string_view path, std::string& text);

enum class FileAccess {
    everyone, // the permission bits a new file gets by default
    ownerOnly // read and written by its owner alone
};

// Writes a whole file in text mode through an AtomicFile: the old file stays whole until the new
// one is complete. False on any failure.
bool writeTextFileAtomically(std::string_view path, std::string_view text,
                             FileAccess access = FileAccess::everyone);

} // namespace quarvel::platform
