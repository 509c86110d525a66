// The Output page's attributes.
#include "generator/schema/wizard/outputsettings.h"

#include "generator/cobol/connectstring.h"
#include "generator/schema/wizard/selection.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::defwiz {

namespace {

// Carries the Output page's settings and the target database to and from repository attributes.
// Store returns nothing; the storing functions make all their calls and then take the outcome from
// the message queue. The value is copied because a string_view need not end with a null, while
// DBC_NTS announces a null-terminated text.
void Store(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name, std::string_view value) {
    const std::string text(value);
    TLMDBSetAttributeValue(queue, repository, name, text.c_str(), DBC_NTS);
}

const char* FileKind(bool per_table) { return per_table ? "TABLE" : "ALL"; }

}  // namespace

OutputSettings ReadOutputSettings(DBCHANDLE queue, PDBSCONNECTION_S repository) {
    OutputSettings s;
    s.directory = Attribute(queue, repository, "OutputDirectory");
    // Only "TABLE" selects one file per table; an absent attribute reads as "ALL" and gives a
    // single file. DropFile is read the same way.
    s.create_per_table = Attribute(queue, repository, "CreateFile", "ALL") == "TABLE";
    s.create_name = Attribute(queue, repository, "CreateFileName", "CreateAll.sql");
    s.create_prefix = Attribute(queue, repository, "CreateFileNamePrefix", "Create");
    s.drop_per_table = Attribute(queue, repository, "DropFile", "ALL") == "TABLE";
    s.drop_name = Attribute(queue, repository, "DropFileName", "DropAll.sql");
    s.drop_prefix = Attribute(queue, repository, "DropFileNamePrefix", "Drop");
    return s;
}

DBCRETURN StoreOutputSettings(DBCHANDLE queue, PDBSCONNECTION_S repository,
                              const OutputSettings& s) {
    // A failed store does not stop the ones after it, so some settings may be stored even when the
    // returned code reports an error.
    Store(queue, repository, "OutputDirectory", s.directory);
    Store(queue, repository, "CreateFile", FileKind(s.create_per_table));
    Store(queue, repository, "CreateFileName", s.create_name);
    Store(queue, repository, "CreateFileNamePrefix", s.create_prefix);
    Store(queue, repository, "DropFile", FileKind(s.drop_per_table));
    Store(queue, repository, "DropFileName", s.drop_name);
    Store(queue, repository, "DropFileNamePrefix", s.drop_prefix);
    return DBCGetMsgCodeS(queue);
}

std::string TargetWithoutPassword(std::string_view connection) {
    return ks::cobolgen::WithoutPassword(connection);
}

DBCRETURN StoreTargetDatabase(DBCHANDLE queue, PDBSCONNECTION_S repository,
                              std::string_view connection) {
    // The password is removed before the store, so callers may pass the full connection string and
    // it is not written with its password attributes.
    Store(queue, repository, "TargetDatabase", TargetWithoutPassword(connection));
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::defwiz
