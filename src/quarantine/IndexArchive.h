// The index file's text: a text archive as the archive library (version 18) writes it, read and
// written here without that library.
//
// Tokens stand one space apart; a text is its length in decimal, one space and that many bytes
// unchanged; numbers are plain decimal digits whatever the locale. In order: the signature text
// "serialization::archive", the library version, the class information (tracking, version) of
// the index and of its map, the entry count, the item version, then per entry in key order the
// key, the path and the info, the class information of the key-entry pair and of the entry
// before the first entry's key and path; a line break ends it.
//
// The archive library's reader trusts every length and count it meets: a length prefix decides
// an allocation, a text cut short is padded with NUL bytes, and tokens after the object are
// never looked at. This reader accepts only what the index writes, whole: the signature and a
// library version of this layout, untracked classes of version 0, a count matched by that many
// entries with non-empty keys in the map's order, every text as long as its length says, single
// spaces between tokens, and after the last token nothing but blanks and line breaks (an editor
// may add one). Every length and count is checked against the bytes that follow, so nothing read
// from a text asks for more memory than the text's own size.
#pragma once

#include "quarantine/MarnIsolateModel.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::quarantine {

using IndexEntries = std::map<std::string, MarnIsolateModel>;

// The archive text of the entries (line feeds, before text mode). Marks are not stored.
std::string writeIndexArchive(const IndexEntries& entries);

// The entries of a text (after text mode) that is one whole index archive, every mark false;
// nothing for any other text. An accepted text is written back byte for byte, but for the
// library version it names and the blanks and line breaks after its last token, which become
// one line break.
std::optional<IndexEntries> readIndexArchive(std::string_view text);

} // namespace quarvel::quarantine
