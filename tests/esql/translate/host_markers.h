// Host variables in an EXEC SQL text: each ":NAME", with an indicator
// written as ":NAME :IND" or ":NAME INDICATOR :IND", becomes one "?" marker,
// numbered in order of appearance.
#pragma once

#include <string>
#include <vector>

namespace ks::test::translate {

struct HostReference {
    std::string name;       // upper case
    std::string indicator;  // upper case, empty without one
};

struct MarkedText {
    std::string sql;
    std::vector<HostReference> hosts;
};

MarkedText MarkHostVariables(const std::string& sql);

}  // namespace ks::test::translate
