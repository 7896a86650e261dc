// One quarantine index entry: where a stored file came from and the text recorded with it.
#pragma once

#include <boost/serialization/access.hpp>
#include <boost/serialization/string.hpp>
#include <string>

namespace quarvel::quarantine {

class MarnIsolateModel {
public:
    bool marked = false; // scratch mark of a listing; never stored
    std::string path;
    std::string info;

private:
    friend class boost::serialization::access;
    template <class Archive> void serialize(Archive& archive, unsigned /*version*/) {
        archive& path;
        archive& info;
    }
};

} // namespace quarvel::quarantine
