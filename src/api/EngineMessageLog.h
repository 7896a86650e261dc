// Where the engine library's own messages go: into the library's log (errors and warnings at
// their levels), and to the host's callback when it set one.
#pragma once

#include "quarvel/Quarvel.h"

namespace quarvel::api {

// Takes the engine library's messages over; by the first init, before the engine library starts.
void routeEngineMessagesToLog();

// The host's callback; an empty one ends the calls.
void setEngineMessageCallback(const EngineMessageCallback& callback);

} // namespace quarvel::api
