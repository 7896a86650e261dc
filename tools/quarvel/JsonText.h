// Texts in the JSON lines of every command. A text that is not valid UTF-8 (a path is bytes) is
// shown with replacement characters and given again, byte for byte, under KEY_hex.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace quarvel::cli {

using Json = nlohmann::ordered_json;

// object[key] = text, and object[key + "_hex"] = its bytes in hexadecimal when it is not UTF-8.
void putText(Json& object, const std::string& key, const std::string& text);

// The object on one line of standard output.
void printJsonLine(const Json& object);

} // namespace quarvel::cli
