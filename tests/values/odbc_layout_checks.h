// Compile-time proof that the date, time and timestamp records have the
// layouts of ODBC's DATE_STRUCT, TIME_STRUCT and TIMESTAMP_STRUCT, which the
// driver hands to applications byte for byte. Included after the platform's
// ODBC type header.
#pragma once

#include <cstddef>

#include "lib/dbc/datatypes/value_types.h"

#define KS_SAME_FIELD(ours, odbc, field)                            \
    static_assert(offsetof(ours, field) == offsetof(odbc, field) && \
                  sizeof(ours::field) == sizeof(odbc::field))

KS_SAME_FIELD(DBCTIMESTAMP, TIMESTAMP_STRUCT, year);
KS_SAME_FIELD(DBCTIMESTAMP, TIMESTAMP_STRUCT, month);
KS_SAME_FIELD(DBCTIMESTAMP, TIMESTAMP_STRUCT, day);
KS_SAME_FIELD(DBCTIMESTAMP, TIMESTAMP_STRUCT, hour);
KS_SAME_FIELD(DBCTIMESTAMP, TIMESTAMP_STRUCT, minute);
KS_SAME_FIELD(DBCTIMESTAMP, TIMESTAMP_STRUCT, second);
KS_SAME_FIELD(DBCTIMESTAMP, TIMESTAMP_STRUCT, fraction);
KS_SAME_FIELD(DBCDATE, DATE_STRUCT, year);
KS_SAME_FIELD(DBCDATE, DATE_STRUCT, month);
KS_SAME_FIELD(DBCDATE, DATE_STRUCT, day);
KS_SAME_FIELD(DBCTIME, TIME_STRUCT, hour);
KS_SAME_FIELD(DBCTIME, TIME_STRUCT, minute);
KS_SAME_FIELD(DBCTIME, TIME_STRUCT, second);
static_assert(sizeof(DBCTIMESTAMP) == sizeof(TIMESTAMP_STRUCT));
static_assert(sizeof(DBCDATE) == sizeof(DATE_STRUCT));
static_assert(sizeof(DBCTIME) == sizeof(TIME_STRUCT));

#undef KS_SAME_FIELD
