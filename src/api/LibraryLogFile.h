// The file of the library's own log for the running host.
#pragma once

#include <string>

namespace quarvel::api {

// <host directory>\log\<host base name>.Quarvel.log, in drive form: C:\App\host.exe gives
// C:\App\log\host.Quarvel.log, and a host that no drive holds keeps its native name
// (/opt/app/host gives /opt/app/log/host.Quarvel.log). A host in a system folder (/usr/bin), or
// one whose log/ the process cannot write (log/ itself when it is there, else the host's folder
// to make it in), logs where such programs log instead, under the same file name:
// /var/log/quarvel/host.Quarvel.log for root, $XDG_STATE_HOME/quarvel/host.Quarvel.log
// (~/.local/state/quarvel/) for a user.
std::string libraryLogFile();

} // namespace quarvel::api
