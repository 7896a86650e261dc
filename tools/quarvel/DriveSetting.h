// QUARVEL_DRIVES as the commands take it: strictly. The library skips a malformed entry and keeps
// the others, so a typo would quietly put files on another drive; a command refuses to run.
#pragma once

namespace quarvel::cli {

// True when QUARVEL_DRIVES is unset or every entry is LETTER=DIR with an absolute DIR and no
// letter is mapped twice (in either case); otherwise names each bad entry, each letter given
// twice and the expected form on standard error.
bool driveSettingAccepted();

} // namespace quarvel::cli
