// Where a program writes its logs when the folder of its executable is not one to write into.
//
// A program installed with the system (/usr/bin/tool, C:\Program Files\Tool\tool.exe) lives in a
// folder that no program may write; its logs go to the system's place for them instead.
#pragma once

#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {

// False when a program should not write beside its executable in this native folder: a folder
// of the system's programs or libraries, or one this process (its effective user) cannot create
// files in. Here the system's folders are /bin, /sbin, /usr/bin, /usr/sbin, /usr/local/bin,
// /usr/local/sbin, /usr/games and /usr/lib..., /usr/libexec, /lib..., /usr/local/lib... and
// everything below them. On Windows: the Windows folder and the program folders (%ProgramFiles%,
// %ProgramFiles(x86)%) and everything below them, or a folder the process cannot write.
bool mayWriteBesideProgram(std::string_view nativeFolder);

// The folder for the logs of the program named `program` run by this process's user: here
// /var/log/<program> for root (effective uid 0), otherwise $XDG_STATE_HOME/<program> when that
// is an absolute path, else ~/.local/state/<program> (HOME). ENOENT when none can be named (a
// user without HOME). On Windows: %LOCALAPPDATA%\<program>\log. The folder may not exist yet.
Result<std::string> programLogFolder(std::string_view program);

} // namespace quarvel::platform
