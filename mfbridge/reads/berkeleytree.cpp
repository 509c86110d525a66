#include "mfbridge/reads/berkeleytree.h"

namespace ks::mfbridge {

Db OpenTree(const std::string& name) {
    DB* raw = nullptr;
    if (db_create(&raw, nullptr, 0) != 0) {
        return nullptr;
    }
    Db db(raw);
    // A file of another kind is an answer, not a message on standard error.
    raw->set_errcall(raw, [](const DB_ENV*, const char*, const char*) {});
    DBTYPE type = DB_UNKNOWN;
    if (raw->open(raw, nullptr, name.c_str(), nullptr, DB_UNKNOWN, DB_RDONLY, 0) != 0 ||
        raw->get_type(raw, &type) != 0 || type != DB_BTREE) {
        return nullptr;
    }
    return db;
}

Cursor OpenCursor(DB* db) {
    DBC* raw = nullptr;
    if (db->cursor(db, nullptr, &raw, 0) != 0) {
        return nullptr;
    }
    // Set by hand: DB->cursor takes no flag for it.
    raw->flags |= DBC_TRANSIENT;
    return Cursor(raw);
}

}  // namespace ks::mfbridge
