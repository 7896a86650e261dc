/*
 * Stores texts in JSON objects and prints the objects, testing for UTF-8 by letting the JSON
 * library try to serialise the text.
 */
#include "JsonText.h"

#include "Console.h"

namespace quarvel::cli {
namespace {

bool isValidUtf8(const std::string& text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

std::string hexBytes(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : text) {
        // High half first: byte 0xe9 gives "e9".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0xf]);
    }
    return hex;
}

} // namespace

void putText(Json& object, const std::string& key, const std::string& text) {
    object[key] = text;
    if (!isValidUtf8(text)) {
        object[key + "_hex"] = hexBytes(text);
    }
}

void printJsonLine(const Json& object) {
    // putText stores invalid bytes unchanged, so the replace handler is needed; the default one
    // would throw here.
    Console::instance().out(object.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace quarvel::cli
