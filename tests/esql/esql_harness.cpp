/*
 * Plays the part of a program with embedded SQL: it fills a statement block and an SQLCA byte by
 * byte and calls the run time's KSSQL entries with them. HostStorage owns the buffers that host
 * items point to. Each Exec or Fetch begins the statement, binds its hosts or an SQLDA, sets the
 * cursor and any text, and then makes the call; the accessors decode what the run time left in the
 * SQLCA and the block. One block serves statement after statement, so fields not rewritten keep
 * their last content.
 */
#include "tests/esql/esql_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "lib/base/platform/process/process.h"
#include "lib/base/text/ebcdic.h"
#include "lib/cobol/decimal.h"
#include "runtime/esql/entries/entry.h"
#include "runtime/esql/hostvars/hostvalue.h"
#include "runtime/esql/layout/byteorder.h"

namespace ks::test {

using esql::GetBinary;
using esql::PutBig;

// The item points into a buffer kept by items_, so it is valid only as long as this HostStorage. A
// short value is padded with blanks and a long one is cut: "THREE" in a Text(3) becomes "THR".
HostItem HostStorage::Text(int length, std::string_view value) {
    std::vector<unsigned char>& bytes = items_.emplace_back(static_cast<size_t>(length), ' ');
    std::memcpy(bytes.data(), value.data(), std::min<size_t>(value.size(), bytes.size()));
    return {1, length, length, 0, 0, bytes.data(), nullptr};
}

// The address is shared, not the bytes, so storing through the result changes the item's own
// buffer. The indicator is not carried over.
esql::HostVar HostVarOf(const HostItem& item) {
    esql::HostVar var;
    var.sql_type = static_cast<SQLSMALLINT>(item.sql_type);
    var.precision = item.precision;
    var.scale = item.scale;
    var.length = item.length;
    var.format = item.format;
    var.address = item.address;
    return var;
}

HostItem HostStorage::Number(int sql_type, int precision, int scale, int length, int format,
                             std::string_view value) {
    std::vector<unsigned char>& bytes = items_.emplace_back(static_cast<size_t>(length), 0);
    HostItem item{sql_type, precision, length, scale, format, bytes.data(), nullptr};
    esql::HostVar var = HostVarOf(item);
    cobol::Decimal decimal;
    // A value that cannot be parsed or does not fit the field fails the test but does not stop it;
    // the item is still returned.
    if (cobol::ParseDecimal(value, decimal) != cobol::ConvertStatus::kOk ||
        esql::StoreHostNumber(var, 0, decimal) != cobol::ConvertStatus::kOk) {
        ADD_FAILURE_AT(__FILE__, __LINE__);
    }
    return item;
}

std::string NumberIn(const HostItem& item) {
    esql::HostNumber number;
    // The word stands in for the number, so a comparison in the test fails and shows it.
    if (esql::ReadHostNumber(HostVarOf(item), 0, number) != cobol::ConvertStatus::kOk) {
        return "unreadable";
    }
    return esql::DecimalText(number);
}

std::string TextIn(const HostItem& item) {
    std::string text(reinterpret_cast<const char*>(item.address), static_cast<size_t>(item.length));
    // For a field of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::int16_t* HostStorage::Indicator(std::int16_t value) {
    // Each indicator gets a vector of its own, so its address holds when more are added.
    return indicators_.emplace_back(1, value).data();
}

EsqlProgram::EsqlProgram(unsigned flags) : flags_(flags), block_(65536, 0) {
    // Numbers in the block go through PutBig whatever the flags say; kFlagBigEndian matters only
    // when the SQLCA is read back.
    PutBig(block_.data(), 4, flags);
    std::memcpy(sqlca_.sqlcaid, "SQLCA   ", 8);
}

void EsqlProgram::Begin() {
    KSSQLBEGINSTMT(reinterpret_cast<unsigned char*>(&sqlca_), block());
}

// All hosts pass through the same area, so each one must be handed to the run time before the next
// overwrites it. Numbers count from 1.
void EsqlProgram::Bind(int number, const HostItem& item) {
    unsigned char* area = block() + esql::kBindOffset;
    PutBig(area, 4, static_cast<std::uint32_t>(item.precision));
    PutBig(area + 4, 4, static_cast<std::uint32_t>(item.length));
    PutBig(area + 8, 2, static_cast<std::uint32_t>(number));
    PutBig(area + 10, 2, static_cast<std::uint32_t>(item.sql_type));
    PutBig(area + 12, 2, static_cast<std::uint32_t>(item.scale));
    PutBig(area + 14, 2, static_cast<std::uint32_t>(item.format));
    auto* sqlca = reinterpret_cast<unsigned char*>(&sqlca_);
    KSSQLBINDPARAMETER(sqlca, block(), item.address);
    if (item.indicator != nullptr) {
        // Only length, type and format change for the indicator; the host number at offset 8
        // stays, which ties it to the value just bound.
        PutBig(area + 4, 4, 2);
        PutBig(area + 10, 2, 5);
        PutBig(area + 14, 2, 6);
        KSSQLBINDINDICATOR(sqlca, block(), reinterpret_cast<unsigned char*>(item.indicator));
    }
}

void EsqlProgram::SetCursor(std::string_view cursor) {
    unsigned char* name = block() + offsetof(esql::BlockImage, cursor);
    // Blanks first, so a shorter or empty name wipes out the one left by an earlier statement.
    // They must be in place before the conversion, which covers all 32 bytes.
    std::memset(name, ' ', 32);
    std::memcpy(name, cursor.data(), std::min<size_t>(cursor.size(), 32));
    if (flags_ & esql::kFlagEbcdic) {
        ks_asc2ebc(name, 32);
    }
}

void EsqlProgram::SetText(std::string_view sql) {
    PutBig(block() + offsetof(esql::BlockImage, statement_length), 4,
           static_cast<std::uint32_t>(sql.size()));
    // The text starts at the same offset as the bind area, so it has to be written after the last
    // Bind. It has no terminator, only the length above, and must fit in the rest of the block.
    unsigned char* text = block() + esql::kBindOffset;
    std::memcpy(text, sql.data(), sql.size());
    if (flags_ & esql::kFlagEbcdic) {
        ks_asc2ebc(text, static_cast<int32_t>(sql.size()));
    }
}

void EsqlProgram::Exec(std::string_view sql, std::initializer_list<HostItem> hosts,
                       std::string_view cursor) {
    // The explicit vector selects the other overload; passing hosts as it is would call this one
    // again without end.
    Exec(sql, std::vector<HostItem>(hosts), cursor);
}

void EsqlProgram::Exec(std::string_view sql, const std::vector<HostItem>& hosts,
                       std::string_view cursor) {
    Begin();
    int number = 1;
    for (const HostItem& item : hosts) {
        Bind(number++, item);
    }
    SetCursor(cursor);
    SetText(sql);
    KSSQLEXECDIRECT(reinterpret_cast<unsigned char*>(&sqlca_), block());
}

void EsqlProgram::Fetch(std::string_view cursor, std::initializer_list<HostItem> hosts,
                        int orientation) {
    Begin();
    int number = 1;
    for (const HostItem& item : hosts) {
        Bind(number++, item);
    }
    SetCursor(cursor);
    // The scrolling test passes 5 here with the row number as first host: offset 3 delivers the
    // row with ID 3.
    PutBig(block() + 4, 4, static_cast<std::uint32_t>(orientation));
    KSSQLFETCH(reinterpret_cast<unsigned char*>(&sqlca_), block());
}

void EsqlProgram::ExecWithSqlda(std::string_view sql, unsigned char* sqlda,
                                std::string_view cursor) {
    Begin();
    // One descriptor replaces the single Bind calls, in the same place: after Begin and before the
    // text.
    KSSQLBINDDESCRIPTOR(reinterpret_cast<unsigned char*>(&sqlca_), block(), sqlda);
    SetCursor(cursor);
    SetText(sql);
    KSSQLEXECDIRECT(reinterpret_cast<unsigned char*>(&sqlca_), block());
}

void EsqlProgram::FetchWithSqlda(std::string_view cursor, unsigned char* sqlda) {
    Begin();
    KSSQLBINDDESCRIPTOR(reinterpret_cast<unsigned char*>(&sqlca_), block(), sqlda);
    SetCursor(cursor);
    PutBig(block() + 4, 4, 1);
    KSSQLFETCH(reinterpret_cast<unsigned char*>(&sqlca_), block());
}

std::int32_t EsqlProgram::code() const {
    return static_cast<std::int32_t>(
        GetBinary(sqlca_.sqlcode, 4, (flags_ & esql::kFlagBigEndian) != 0));
}

std::int32_t EsqlProgram::rows() const {
    // Index 2 is SQLERRD(3), which COBOL counts from 1.
    return static_cast<std::int32_t>(
        GetBinary(sqlca_.sqlerrd[2], 4, (flags_ & esql::kFlagBigEndian) != 0));
}

std::string EsqlProgram::state() const {
    std::string text(reinterpret_cast<const char*>(sqlca_.sqlstate), 5);
    if (flags_ & esql::kFlagEbcdic) {
        ks_ebc2asc(text.data(), 5);
    }
    return text;
}

std::string EsqlProgram::message() const {
    auto length = GetBinary(sqlca_.sqlerrml, 2, (flags_ & esql::kFlagBigEndian) != 0);
    std::string text(reinterpret_cast<const char*>(sqlca_.sqlerrmc),
                     static_cast<size_t>(std::clamp<std::int64_t>(length, 0, 70)));
    if (flags_ & esql::kFlagEbcdic) {
        ks_ebc2asc(text.data(), static_cast<int32_t>(text.size()));
    }
    return text;
}

std::string EsqlProgram::Outcome() const {
    // The blank before the message stays when there is none, so a row not found reads "100 02000 "
    // with a blank at its end.
    return std::to_string(code()) + " " + state() + " " + message();
}

void* EsqlProgram::henv() const {
    return esql::GetPointer(block_.data() + offsetof(esql::BlockImage, henv));
}

void* EsqlProgram::hdbc() const {
    return esql::GetPointer(block_.data() + offsetof(esql::BlockImage, hdbc));
}

std::vector<unsigned char> MakeSqlda(int entries, bool big_endian) {
    std::vector<unsigned char> sqlda(
        sizeof(esql::SqldaHeaderImage) + sizeof(esql::SqlvarImage) * static_cast<size_t>(entries),
        0);
    std::memcpy(sqlda.data(), "SQLDA   ", 8);
    // The number of entries is the one count filled in; everything after it stays zero until the
    // test or the run time writes it.
    esql::PutBinary(sqlda.data() + 12, 2, entries, big_endian);
    return sqlda;
}

std::string UniqueName(std::string_view stem) {
    static std::atomic<int> counter{0};
    // The process id keeps test processes sharing a database server apart, the counter keeps names
    // within one process apart.
    return std::string(stem) + "_" + std::to_string(os::ProcessId()) + "_" +
           std::to_string(counter++);
}

}  // namespace ks::test
