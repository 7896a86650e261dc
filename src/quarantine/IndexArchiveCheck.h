// The strict reading of an index file's archive text, run before the archive library reads it.
//
// The archive reader trusts every length and count it meets: a length prefix decides an
// allocation, a text cut short is padded with NUL bytes, and tokens after the object are never
// looked at. This check accepts only what the index writes, whole: the signature and a library
// version the reader knows, the class information of the index's classes, a count matched by
// that many entries with non-empty keys in the map's order, every text as long as its length
// says, single spaces between tokens, and nothing after the last token but an optional line
// break. Every length and count is checked against the bytes that follow, so nothing read from
// an accepted text can ask for more memory than the text's own size.
#pragma once

#include <string_view>

namespace quarvel::quarantine {

// The text (after text mode, line feeds) is one whole index archive, its keys in ascending byte
// order. Such a text is saved back byte for byte (but for the library version it names).
bool isWholeIndexArchive(std::string_view text);

} // namespace quarvel::quarantine
