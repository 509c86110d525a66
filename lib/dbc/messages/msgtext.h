// Reading message records out of a queue (internal to the message queue).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc {

// The output arguments of DBCQueryMsgS; each pointer may be null.
struct QueryOutputs {
    DBCRETURN* code;
    KSTCHAR_T* state;
    std::int32_t* native;
    KSTCHAR_T* text;
    DBCLEN text_max;
    DBCLEN* text_length;
};

// The record's text as single-byte (ANSI code page) text: its own, or for a
// wide record its conversion into `converted`, characters without an
// equivalent becoming "?". Only the conversion allocates.
std::string_view RecordText(const SQLERR& record, std::string& converted);

void WriteRecord(const QueryOutputs& out, const SQLERR& record);
// `text` is the deliverable's out-of-memory text, null when it has none.
void WriteOutOfMemory(const QueryOutputs& out, const KSTCHAR_T* text);
// The outputs of an empty queue; the native number is left alone.
void WriteNothing(const QueryOutputs& out);

}  // namespace ks::dbc
