// Writes the seed corpus of every fuzz target, made by the library itself: index files as the
// index saves them, drive forms as the drive table gives them, option files in the logger's
// own vocabulary. Usage: fuzz_seeds FOLDER  (writes FOLDER/<target>/seed-N).
#include "log/Log_Words.h"
#include "platform/Drives.h"
#include "platform/TextFile.h"
#include "quarantine/MarnIsolateList.h"
#include "scan/VerdictCacheCodec.h"
#include "util/Md5Text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using quarvel::quarantine::MarnIsolateList;
using quarvel::quarantine::MarnIsolateModel;

namespace {

// Each seed is named by its position in the vector, so a second run into the same folder
// overwrites seed-0, seed-1 and so on. Inserting an entry in the middle of a list renumbers all
// seeds after it.
void writeSeeds(const fs::path& folder, const std::vector<std::string>& seeds) {
    fs::create_directories(folder);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        // Binary mode keeps carriage returns, NULs and bytes above 127 exactly as the seed holds
        // them.
        std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary) << seeds[i];
    }
}

// Keys each entry by the digest of its path, so two pairs with the same path would share one key.
// An empty path still gets a key of its own.
std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& pathsAndInfos) {
    MarnIsolateList list;
    for (const auto& [path, info] : pathsAndInfos) {
        MarnIsolateModel entry;
        entry.path = path;
        entry.info = info;
        list.put(quarvel::util::md5Text(path), entry);
    }
    return list.toArchiveText();
}

// The last archive holds texts that could upset a reader splitting on blanks or line breaks: an
// info shaped like the archive's own length-prefixed tokens, line breaks, bytes above 127, an
// empty path, and an info of 300 characters.
std::vector<std::string> indexArchives() {
    return {
        archiveOf({}),
        archiveOf({{"C:\\in\\x.exe", "sample"}}),
        archiveOf({{"Q:\\kept.txt", "kept"}, {"Q:\\in\\source.txt", ""}}),
        archiveOf({{"C:\\with space\\12 digits", ""},
                   {"C:\\caf\xe9\\\xff\x80", "16 0123456789abcdef 0 0"},
                   {"", "line\nfeed\r\n"},
                   {"D:\\a", std::string(300, 'i')}}),
    };
}

std::vector<std::string> optionFiles() {
    std::vector<std::string> seeds;
    // Joins the words of both tables with ';'. They all go into one level option below, so style
    // words turn up there too.
    std::string words;
    for (const auto* table : {&log_level_words, &log_style_words}) {
        for (const auto& row : *table) {
            words += row.words;
            words += ';';
        }
    }
    seeds.push_back("[logger]\nlevel=debug\nconsole_level=none\nstyle=short\nmaxsize=1000\ncharset=2\n");
    seeds.push_back("; comment\n[ Logger ]\n  output = 0x3 \nsubjects=-1\noverwrite=1\nflush=1\nhead=0\n"
                    "maxcount=010\nmode=3\nlocale=.ACP\ntitle=\"quoted\"\nfile='log.txt'\n");
    seeds.push_back("[logger]\ninclude=net;'a;b', ,x\nexclude=\"q,r\";s\nlevel=" + words + "\n");
    // Puts a level in a foreign section first, then repeats the key within [logger], with a number
    // too large for 32 bits before a word.
    seeds.push_back("[other]\nlevel=all\n[logger]\nlevel=99999999999\nlevel=none\nstyle=300\r\n");
    return seeds;
}

// Each seed has the layout the drive_paths target splits: the table, a line feed, then the path.
// The table must therefore hold no line feed itself, and it has to be in the environment before
// toDriveForm is called.
std::vector<std::string> drivePaths() {
    const std::string table = "C=/srv/c;d=/mnt/d/;E = /e ;H=/home/u";
    ::setenv("QUARVEL_DRIVES", table.c_str(), 1);
    std::vector<std::string> seeds;
    for (const char* native : {"/srv/c/dir/file.txt", "/mnt/d/a\\b/notes.", "/home/u/x:y*z?", "/srv/c",
                               "/etc/hosts", "/srv/c/caf\xe9/\xc9t\xe9.txt", "/e/ trailing space "}) {
        // A path without a drive form falls back to its native text, which makes this seed equal
        // to the next one.
        seeds.push_back(table + "\n" + quarvel::platform::toDriveForm(native).value_or(native));
        seeds.push_back(table + "\n" + native);
    }
    // Climbs above the drive's root: one ".." cancels a, the second has nothing left to cancel.
    seeds.push_back(table + "\nC:\\a\\..\\..\\b\\.\\c\\");
    // Byte 0xe9 is a letter in ISO-8859-1 but not in ASCII, and the target requires that it never
    // names a drive.
    seeds.push_back("\xe9=/x;C=/srv/c\n\xe9:\\x");
    seeds.push_back(table + "\n\\\\server\\share\\f");
    return seeds;
}

// Cache files of clean verdicts: empty, one entry, a few, and an engine key holding odd bytes.
std::vector<std::string> verdictCaches() {
    using quarvel::scan::CleanFileKey;
    std::vector<std::string> seeds;
    quarvel::scan::VerdictCacheContent content{"engine 1.0.0\nsignatures 2", {}};
    seeds.push_back(quarvel::scan::encodeVerdictCache(content));
    // The content grows from seed to seed: no entry, then this one, then six after the loop.
    content.files[CleanFileKey{2049, 131, 4096, 1700000000123456789, 1700000000123456789}] = 1700000000;
    seeds.push_back(quarvel::scan::encodeVerdictCache(content));
    for (std::uint64_t i = 0; i < 5; ++i) {
        content.files[CleanFileKey{i, i * 7, static_cast<std::int64_t>(i), -1, 0}] =
            static_cast<std::int64_t>(i);
    }
    seeds.push_back(quarvel::scan::encodeVerdictCache(content));
    // The explicit length is needed because the text starts with a NUL, which would otherwise end
    // it at once. The six entries stay.
    content.engineKey = std::string("\0\xff\n", 3);
    seeds.push_back(quarvel::scan::encodeVerdictCache(content));
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path out(argv[1]);
    writeSeeds(out / "index_loader", indexArchives());
    // The codec target reads every input both as archive text and as entries, so its corpus mixes
    // the two forms.
    std::vector<std::string> codecSeeds = indexArchives();
    // As entries: length bytes and texts, key, path and info in turn.
    codecSeeds.push_back(std::string("\x10"
                                     "0123456789abcdef"
                                     "\x0b"
                                     "C:\\in\\x.exe"
                                     "\x06"
                                     "sample"));
    // The lengths 9 and 5 keep the embedded NULs. Decoded, this gives key k with path "a\nb" and a
    // two-byte info (0xff, NUL), then key j with an empty path and a single blank as info.
    codecSeeds.push_back(std::string("\x01k\x03"
                                     "a\nb\x02\xff\x00",
                                     9) +
                         std::string("\x01j\x00\x01 ", 5));
    writeSeeds(out / "index_codec", codecSeeds);
    std::vector<std::string> indexFiles;
    for (const auto& text : indexArchives()) {
        indexFiles.push_back(quarvel::platform::toTextMode(text));
    }
    for (const char* shape : {"@link\n", "@dangling\n", "@folder\n"}) {
        indexFiles.push_back(shape + indexFiles.back());
    }
    writeSeeds(out / "quarantine_operations", indexFiles);
    writeSeeds(out / "ini_options", optionFiles());
    writeSeeds(out / "drive_paths", drivePaths());
    writeSeeds(out / "verdict_cache", verdictCaches());
    return 0;
}
