// The name a person most likely meant by a name that is not one: "scna" -> "scan",
// "--delte" -> "--delete", "iso" -> "isolate", "-v" -> "-V". Nothing when no name is close.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quarvel::cli {

std::optional<std::string_view> nearestName(std::string_view typed, std::span<const std::string_view> names);

} // namespace quarvel::cli
