// The columns the administration looks up by name in SYSUSERS, SYSTYPES and
// SYSTABLES (SYSPRIVILEGES: the catalog's own list); a layout may lack any
// of them.
#pragma once

#include "lib/datasrc/catalog/rows/sysnames.h"

namespace ks::brisant::inprocess {

#define KS_USERS_COLUMNS(X) X(USERID) X(PASSWORD) X(FLAGS)
namespace users {
KS_SYSCOLUMNS(KS_USERS_COLUMNS)
}  // namespace users

#define KS_TYPES_COLUMNS(X)                                                                      \
    X(TYPE_NAME)                                                                                 \
    X(DATA_TYPE)                                                                                 \
    X(PRECISION)                                                                                 \
    X(LITERAL_PREFIX)                                                                            \
    X(LITERAL_SUFFIX)                                                                            \
    X(CREATE_PARAMS) X(NULLABLE) X(CASE_SENSITIVE) X(SEARCHABLE) X(UNSIGNED_ATTRIBUTES) X(MONEY) \
        X(AUTO_INCREMENT) X(LOCAL_TYPE_NAME) X(MINIMUM_SCALE) X(MAXIMUM_SCALE)
namespace types {
KS_SYSCOLUMNS(KS_TYPES_COLUMNS)
}  // namespace types

#define KS_TABLE_LIST_COLUMNS(X) X(TABLE_NAME) X(TABLE_SCHEMA) X(TABLE_TYPE) X(DATA_FORMAT)
namespace tablelist {
KS_SYSCOLUMNS(KS_TABLE_LIST_COLUMNS)
}  // namespace tablelist

}  // namespace ks::brisant::inprocess
