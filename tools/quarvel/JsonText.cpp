#include "JsonText.h"

#include "Console.h"
#include "platform/AsciiText.h"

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

} // namespace

void putText(Json& object, const std::string& key, const std::string& text) {
    object[key] = text;
    if (!isValidUtf8(text)) {
        object[key + "_hex"] = platform::hexText(text);
    }
}

void printJsonLine(const Json& object) {
    Console::instance().out(object.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace quarvel::cli
