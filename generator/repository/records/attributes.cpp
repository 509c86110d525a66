// TLMDBSetCharParameter, TLMDBGetAttributeValue and TLMDBSetAttributeValue.
#include <cstring>

#include "generator/repository/access.h"
#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/truncation.h"

namespace ks::repository {

namespace {

// TLM_ATTRIBUTES: names and values of at most 254 characters, what the
// columns hold.
constexpr std::size_t kColumnLength = 254;

// Serves as parameter and result record at once; the field lists below address it by offset. 256
// leaves room for 254 characters and a terminator, and callers zero the row first, so shorter
// texts end properly.
struct AttributeRow {
    KSCHAR_T attribute[256];
    KSCHAR_T value[256];
};

// Parameters are bound by position, so each list must follow the order of the question marks in
// its statement: value then name for the UPDATE, name then value for the INSERT.
constexpr Field kName[] = {KeyText(offsetof(AttributeRow, attribute), 256)};
constexpr Field kValue[] = {Text(offsetof(AttributeRow, value), 256)};
constexpr Field kValueThenName[] = {kValue[0], kName[0]};
constexpr Field kNameThenValue[] = {kName[0], kValue[0]};

// A name that fits the row; a longer one would name another attribute.
bool TakeName(DBCHANDLE hMsgQueue, const KSCHAR_T* name, AttributeRow& row) {
    const std::size_t length = std::strlen(name);
    // 254 characters pass, 255 are refused.
    if (length >= kColumnLength + 1) {
        DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR,
                        "An attribute name is longer than 254 characters: ", name);
        return false;
    }
    // The extra byte is the terminator.
    std::memcpy(row.attribute, name, length + 1);
    return true;
}

// Returns 1 when the attribute has a row, else 0. A null or refused name returns before the
// caller's buffer is touched.
std::int32_t GetAttributeValue(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection,
                               const KSCHAR_T* name, KSCHAR_T* value, DBCLEN value_size) {
    AttributeRow row{};
    if (name == nullptr || !TakeName(hMsgQueue, name, row)) {
        return 0;
    }
    // The name is read from row and the value is fetched into the same row.
    const bool found = FetchOne(hMsgQueue, connection,
                                R"(SELECT "VALUE" FROM "TLM_ATTRIBUTES" WHERE "ATTRIBUTE" = ?)",
                                &row, sizeof row, kName, kValue);
    // Runs whether or not a row was found: row.value starts zeroed, so the caller gets a
    // terminated text even if nothing was fetched.
    if (value != nullptr && value_size > 0) {
        const std::size_t length = std::strlen(row.value);
        const auto capacity = static_cast<std::size_t>(value_size);
        // One place is kept for the terminator. With a capacity of 5, a value of 4 characters is
        // copied whole, while one of 5 is cut to 4 and reported as truncated.
        const std::size_t copied = length < capacity ? length : capacity - 1;
        std::memcpy(value, row.value, copied);
        value[copied] = '\0';
        if (copied < length) {
            ks::dbc::RegisterTruncation(hMsgQueue);
        }
    }
    return found ? 1 : 0;
}

DBCRETURN SetAttributeValue(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection, const KSCHAR_T* name,
                            const KSCHAR_T* value, DBCLEN value_length) {
    AttributeRow row{};
    if (name == nullptr || !TakeName(hMsgQueue, name, row)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    std::size_t length = 0;
    if (value != nullptr) {
        // A negative length other than DBC_NTS counts as 0.
        length = value_length == DBC_NTS
                     ? std::strlen(value)
                     : static_cast<std::size_t>(value_length < 0 ? 0 : value_length);
    }
    // Unlike a name, a long value is cut, not refused: 300 characters become 254 with a truncation
    // message.
    if (length > kColumnLength) {
        length = kColumnLength;
        ks::dbc::RegisterTruncation(hMsgQueue);
    }
    // Keeps a null value away from memcpy. No terminator is written, since the zeroed row already
    // holds one behind the text.
    if (length > 0) {
        std::memcpy(row.value, value, length);
    }
    // Only asks whether the row exists; without a buffer nothing is copied and no truncation is
    // reported.
    if (GetAttributeValue(hMsgQueue, connection, name, nullptr, 0) != 0) {
        return Write(hMsgQueue, connection,
                     {R"(UPDATE "TLM_ATTRIBUTES" SET "VALUE" = ? WHERE "ATTRIBUTE" = ?)"}, &row,
                     kValueThenName);
    }
    return Write(hMsgQueue, connection,
                 {R"(INSERT INTO "TLM_ATTRIBUTES" ("ATTRIBUTE", "VALUE") VALUES(?, ?))"}, &row,
                 kNameThenValue);
}

}  // namespace

}  // namespace ks::repository

extern "C" {

// The binding receives the pointer, not a copy, so Value must stay alive for as long as the
// binding is used.
void TLMDBSetCharParameter(KSCHAR_T* Value, DBCLEN cValue, std::int32_t Nullable,
                           PDBSBINDING_S Binding) {
    ks::GuardVoidEntry([&] {
        if (Binding == nullptr) {
            return;
        }
        // Static because the binding keeps this address after the function returns.
        static KSCHAR_T blank[] = " ";
        Binding->ctype = 1;
        // A null Value has length 0, whatever cValue says.
        const DBCLEN length = Value == nullptr ? 0 : cValue;
        // Empty text for a column that is not nullable is replaced by a single blank of length 1.
        // With Nullable set, the same empty text keeps its length of 0 and its own pointer.
        if (Nullable != 0 || length != 0) {
            Binding->indicator = length;
            Binding->data = Value;
        } else {
            Binding->indicator = 1;
            Binding->data = blank;
        }
    });
}

// The result 0 covers a refused name as well as a missing row; the queue tells them apart.
std::int32_t TLMDBGetAttributeValue(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                    const KSCHAR_T* Attribute, KSCHAR_T* Value, DBCLEN cValueMax) {
    return ks::GuardEntry(
        0,
        [&] {
            return ks::repository::GetAttributeValue(hMsgQueue, Connection, Attribute, Value,
                                                     cValueMax);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN TLMDBSetAttributeValue(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                 const KSCHAR_T* Attribute, const KSCHAR_T* Value, DBCLEN cValue) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return ks::repository::SetAttributeValue(hMsgQueue, Connection, Attribute, Value,
                                                     cValue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

}  // extern "C"
