// The archive library's own reading and writing of an index, the oracle of the index's codec:
// an object of the index's shape (an untracked class holding the map, each entry an untracked
// class of path then info) through a text archive, in the classic locale. Header only: whoever
// includes it links Boost.Serialization.
#pragma once

#include "quarantine/IndexArchive.h"

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <locale>
#include <sstream>
#include <string>

namespace boost::serialization {
template <class Archive>
void serialize(Archive& archive, quarvel::quarantine::MarnIsolateModel& entry, unsigned /*version*/) {
    archive& entry.path;
    archive& entry.info;
}
} // namespace boost::serialization

namespace quarvel::test {

struct BoostIndex {
    quarantine::IndexEntries m_messageList;

    template <class Archive> void serialize(Archive& archive, unsigned /*version*/) {
        archive& m_messageList;
    }
};

// The archive text as the library writes it (line feeds, before text mode).
inline std::string boostWritten(const quarantine::IndexEntries& entries) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    {
        boost::archive::text_oarchive archive(stream);
        const BoostIndex index{entries};
        archive << index;
    } // its destructor ends the text with a line break
    return std::move(stream).str();
}

// The entries the library reads from a text; throws what the library throws. Only for texts
// whose lengths are known to be sound: it allocates whatever a length prefix says.
inline quarantine::IndexEntries boostRead(const std::string& text) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    boost::archive::text_iarchive archive(stream);
    BoostIndex index;
    archive >> index;
    return std::move(index.m_messageList);
}

// The version the library names in what it writes.
inline unsigned boostLibraryVersion() {
    return boost::archive::BOOST_ARCHIVE_VERSION();
}

} // namespace quarvel::test
