// What a statement's attribute string is made of. Equal inputs give the
// same string, so an execution builds the string again only when one of
// them changed.
#pragma once

#include <string>

#include "lib/odbc/odbcapi.h"

namespace ks::driver {

struct AttributeInputs {
    bool ignore_crlf = false;
    std::string file_type;
    std::string y2k_split;
    std::string variables;
    std::string environment;
    std::string compliant_sql;
    std::string cursor_name;
    SQLUINTEGER isolation = 0;
    SQLUINTEGER autocommit = 0;
    SQLULEN query_timeout = 0;
    bool scrollable = false;
    SQLULEN max_rows = 0;  // 0 also for a catalog function's query
    bool operator==(const AttributeInputs&) const = default;
};

}  // namespace ks::driver
