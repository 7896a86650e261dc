// One quarantine index entry: where a stored file came from and the text recorded with it.
#pragma once

#include <string>

namespace quarvel::quarantine {

class MarnIsolateModel {
public:
    bool marked = false; // scratch mark of a listing; never stored
    std::string path;
    std::string info;
};

} // namespace quarvel::quarantine
