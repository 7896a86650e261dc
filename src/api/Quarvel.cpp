#include "quarvel/Quarvel.h"

#include <clamav.h>

const char* Quarvel::getErrorMsg(int code) {
    return cl_strerror(static_cast<cl_error_t>(code));
}
