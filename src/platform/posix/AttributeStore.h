// Where file attributes are kept beside a file: the extended attribute user.DOSATTRIB, holding
// the text "0x27", the form other programs that emulate these attributes on this system read
// and write.
#pragma once

namespace quarvel::platform::posix {

inline constexpr const char* kAttributesName = "user.DOSATTRIB";

} // namespace quarvel::platform::posix
