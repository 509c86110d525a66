// Creating the data dictionary of an in-process location: the catalog, the
// rows of SYSTYPES and, for a protected catalog, its administrator.
#include <array>
#include <string>

#include "lib/brisant/client.h"
#include "lib/brisant/client_records.h"
#include "lib/brisant/inprocess/attributevalue.h"
#include "lib/brisant/inprocess/localentries.h"
#include "lib/brisant/inprocess/systemcolumns.h"
#include "lib/brisant/inprocess/userrows.h"
#include "lib/brisant/records/adminrecords.h"
#include "lib/brisant/records/recordtext.h"
#include "lib/brisant/records/storedpassword.h"
#include "lib/datasrc/catalog/dscatalog.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant::inprocess {
namespace {

// Creates a catalog from an attribute string and fills it with what a new data dictionary starts
// with. BNCreateCatalogLocalS checks the attributes, creates the catalog, opens it and moves the
// session into a location for the later steps. FillTypes then writes the rows of kTypes, and a
// protected catalog also gets its first user through AddAdministrator, which needs the open
// location to list the system tables. The steps share the message queue: each leaves its errors
// there, and the queue's code is what decides and what is returned.
struct TypeRow {
    const char* name;
    std::int32_t data_type;
    std::int32_t precision;
    const char* prefix;  // null: none given
    const char* suffix;
    const char* create_params;
    std::int32_t case_sensitive;
    std::int32_t unsigned_attribute;
    std::int32_t maximum_scale;
};

// Texts for CREATE_PARAMS: the character and binary types take a length, DECIMAL and NUMERIC a
// precision and a scale. The other types have null there.
constexpr const char* kLength = "max length";
constexpr const char* kScale = "precision, scale";

// The types of a new data dictionary, in this order.
constexpr std::array<TypeRow, 18> kTypes = {{
    {"CHAR", 1, 254, "'", "'", kLength, 1, 0, 0},
    {"VARCHAR", 12, 254, "'", "'", kLength, 1, 0, 0},
    {"LONGVARCHAR", -1, 4096, "'", "'", kLength, 1, 0, 0},
    {"BINARY", -2, 255, "x'", "'", kLength, 0, 0, 0},
    {"VARBINARY", -3, 255, "x'", "'", kLength, 0, 0, 0},
    {"LONGVARBINARY", -4, 4096, "x'", "'", kLength, 0, 0, 0},
    {"INTEGER", 4, 10, nullptr, nullptr, nullptr, 0, 0, 0},
    {"SMALLINT", 5, 5, nullptr, nullptr, nullptr, 0, 0, 0},
    {"TINYINT", -6, 3, nullptr, nullptr, nullptr, 0, 0, 0},
    {"BIT", -7, 1, nullptr, nullptr, nullptr, 0, 1, 0},
    {"REAL", 7, 7, nullptr, nullptr, nullptr, 0, 0, 0},
    {"FLOAT", 6, 15, nullptr, nullptr, nullptr, 0, 0, 0},
    {"DOUBLE", 8, 15, nullptr, nullptr, nullptr, 0, 0, 0},
    {"DATE", 9, 10, nullptr, nullptr, nullptr, 0, 1, 0},
    {"TIME", 10, 8, nullptr, nullptr, nullptr, 0, 1, 0},
    {"TIMESTAMP", 11, 19, nullptr, nullptr, nullptr, 0, 1, 0},
    {"DECIMAL", 3, 18, nullptr, nullptr, kScale, 0, 0, 18},
    {"NUMERIC", 2, 18, nullptr, nullptr, kScale, 0, 0, 18},
}};

// Keeps "none given" apart from an empty text: INTEGER has a null prefix and gets a null
// LITERAL_PREFIX, while CHAR gets the quote.
void PutText(ks::catalog::SystemRows& rows, int column, const char* text) {
    if (text == nullptr) {
        rows.PutNull(column);
    } else {
        rows.Put(column, text);
    }
}

// The result is the queue's code and not that of the last insert, so an error from opening or
// inserting reaches the caller's test for a negative code. A failed insert ends the loop, and the
// types after it are not tried.
DBCRETURN FillTypes(DBCHANDLE queue, Session& session) {
    namespace y = types;
    ks::catalog::SystemRows rows(queue, *session.data, "SYSTYPES", "Insert", y::kNames);
    if (!rows.Open()) {
        return DBCGetMsgCodeS(queue);
    }
    for (const TypeRow& type : kTypes) {
        // The older layouts' TYPE_NAME is shorter than some names: those
        // rows carry the name's beginning, as their readers expect.
        std::string_view name = type.name;
        // With a length of 10, "LONGVARBINARY" is stored as "LONGVARBIN" and "TIMESTAMP", with 9
        // characters, stays whole. A length of 0 is not taken as a limit.
        const auto width = static_cast<std::size_t>(rows.Length(y::TYPE_NAME));
        if (width > 0 && name.size() > width) {
            name = name.substr(0, width);
        }
        // One row buffer serves all types, so it is cleared before the columns are put and Insert
        // writes it.
        rows.ClearRow();
        rows.Put(y::TYPE_NAME, name);
        rows.Put(y::DATA_TYPE, type.data_type);
        rows.Put(y::PRECISION, type.precision);
        PutText(rows, y::LITERAL_PREFIX, type.prefix);
        PutText(rows, y::LITERAL_SUFFIX, type.suffix);
        PutText(rows, y::CREATE_PARAMS, type.create_params);
        // NULLABLE, SEARCHABLE, MONEY, AUTO_INCREMENT, LOCAL_TYPE_NAME and MINIMUM_SCALE are the
        // same for every type, which is why TypeRow has no fields for them.
        rows.Put(y::NULLABLE, 1);
        rows.Put(y::CASE_SENSITIVE, type.case_sensitive);
        rows.Put(y::SEARCHABLE, 3);
        rows.Put(y::UNSIGNED_ATTRIBUTES, type.unsigned_attribute);
        rows.Put(y::MONEY, 0);
        rows.Put(y::AUTO_INCREMENT, 0);
        rows.PutNull(y::LOCAL_TYPE_NAME);
        rows.Put(y::MINIMUM_SCALE, 0);
        rows.Put(y::MAXIMUM_SCALE, type.maximum_scale);
        if (rows.Insert() == DBC_ERROR) {
            break;
        }
    }
    return DBCGetMsgCodeS(queue);
}

// Lets a unique_ptr own the heap, so that each return of AddAdministrator destroys it. A null heap
// never gets here, since unique_ptr does not call its deleter for null.
struct HeapDeleter {
    void operator()(void* heap) const { DBCDestroyHeapS(static_cast<KSHEAP>(heap)); }
};

// The one user of a new protected catalog: "UID" with the password of
// "PWD", an administrator with SELECT on every system table.
DBCRETURN AddAdministrator(DBCHANDLE queue, InProcessLocation& location,
                           std::string_view attributes) {
    // The user record, its texts and the privilege entries are allocated in this heap. They last
    // until the function returns, which is after BNNewUserLocalS has worked on them.
    std::unique_ptr<void, HeapDeleter> owner(DBCCreateHeapS(queue, 1024));
    auto heap = static_cast<KSHEAP>(owner.get());
    BNUSER_S* user = heap != nullptr ? BNAllocUserS(queue, heap) : nullptr;
    if (user == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    const std::string user_id = AttributeValue(queue, attributes, "UID");
    std::string password = AttributeValue(queue, attributes, "PWD");
    // The stored form is made to fit the capacity of the open catalog's password column, so the
    // location has to be open by now. An empty result means failure.
    const std::vector<std::uint8_t> stored = StorePassword(
        user_id, password, static_cast<std::size_t>(PasswordCapacity(queue, location.session())));
    // Done before the result is looked at, so that the failure path drops the plain text too.
    ForgetSecret(password);
    if (stored.empty()) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "The password could not be hashed: the system's random source failed");
        return DBCGetMsgCodeS(queue);
    }
    user->userid = CopyText(queue, heap, user_id);
    user->password = CopyBytes(queue, heap, stored.data(), static_cast<DBCLEN>(stored.size()));
    // The stored password is bytes and not a terminated text, so its length has to go with it.
    user->passwordlength = static_cast<DBCLEN>(stored.size());
    user->administrator = 1;
    // The table list is asked for in the same heap as the user, because the entries below keep
    // pointers into it.
    KSLIST system = BNGetTableListLocalS(queue, &location, heap, BN_TABLES_SYSTEM);
    for (void* e = FirstOf(system); e != nullptr; e = ks_lssetpos(system, KS_LS_NEXT, nullptr)) {
        const auto& table = *static_cast<const BNTABLEENTRY_S*>(e);
        BNTABLEPRIVILEGES_S* entry = BNAllocTablePrivilegesS(queue, heap);
        if (entry == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        // Schema, table and user id are shared pointers into the list and the user record, not
        // copies. Neither may be released before the user has been created.
        entry->schema = table.schema;
        entry->table = table.table;
        entry->userid = user->userid;
        entry->sel = 1;
        ks_lsinsert(user->privileges, KS_LS_TAIL, entry);
    }
    // A table list that could not be read would end the loop early or give it nothing to do. This
    // check keeps a user with incomplete privileges from being created.
    if (DBCGetMsgCodeS(queue) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    return BNNewUserLocalS(queue, &location, user);
}

}  // namespace

// The location name and the transport attributes only select and configure
// the kind.
DBCRETURN BNCreateCatalogLocalS(DBCHANDLE queue, const KSTCHAR_T*, DBCLEN, const KSTCHAR_T*, DBCLEN,
                                const KSTCHAR_T* CatalogAttributes, DBCLEN cCatalogAttributes) {
    const std::string_view catalog_attributes = Text(CatalogAttributes, cCatalogAttributes);
    const auto length = static_cast<DBCLEN>(catalog_attributes.size());
    // A protected catalog without a user id would have no one to log on.
    if (AttributeValue(queue, catalog_attributes, "Protected") == "Yes" &&
        AttributeValue(queue, catalog_attributes, "UID").empty()) {
        // Refused before DSCreateCatalogLocalS runs, so a request turned down here leaves no
        // catalog behind.
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "A protected data dictionary needs the user id (\"UID\") of its "
                        "administrator");
        return DBCGetMsgCodeS(queue);
    }
    // Only a code below 0 stops the creation; a warning lets it go on.
    if (DSCreateCatalogLocalS(queue, catalog_attributes.data(), length) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    Session session;
    if (!OpenCatalog(queue, session, catalog_attributes, nullptr)) {
        return DBCGetMsgCodeS(queue);
    }
    // The location takes the session over. From here on it is reached through location.session(),
    // as the local `session` has been moved from.
    InProcessLocation location(std::move(session));
    // The flag of the opened catalog decides whether a user is added, not the text of the
    // attribute. A failure to fill SYSTYPES skips the administrator.
    if (FillTypes(queue, location.session()) >= 0 && location.session().data->is_protected != 0) {
        AddAdministrator(queue, location, catalog_attributes);
    }
    // Reached whether or not the steps above succeeded. Their results need no variable, because
    // the return below reads the queue, which also has what disconnecting reported.
    BNDisconnectLocalS(queue, &location);
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::brisant::inprocess
