// The COBOL data description parser: file-control entries (SELECT) with
// their record keys, file descriptions (FD), data description entries with
// offset, size, usage, digits, scale and sign, RENAMES entries and level-78
// constants, as one ordered list of nodes. Whole programs, FD sections and
// copybooks can be given to it; what it does not need it passes over.
// Callers hold the parser only through the functions below; its state is
// the front end's own (parser_state.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generator/schema/copybook/cbl_types.h"
#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/types.h"

// Node kinds.
enum : int32_t {
    CBL_NODE_FILE_CONTROL = 1,
    CBL_NODE_FILE_DESCRIPTION = 2,
    CBL_NODE_DATA_ITEM = 3,
    CBL_NODE_RENAMES = 4,
    CBL_NODE_CONSTANT = 5,
};

// COBOL usage codes of data items.
enum : int32_t {
    CBL_USAGE_NONE = 0,
    CBL_USAGE_COMP1 = 1,
    CBL_USAGE_COMP2 = 2,
    CBL_USAGE_PACKED = 3,  // COMP-3, PACKED-DECIMAL
    CBL_USAGE_BINARY = 4,  // COMP, COMP-4, BINARY
    CBL_USAGE_NATIVE = 5,  // COMP-5, COMP-X
    CBL_USAGE_COMP6 = 6,
    CBL_USAGE_DISPLAY = 8,    // numeric DISPLAY
    CBL_USAGE_ALPHANUM = 11,  // any picture with a symbol other than 9, S, V and P
    CBL_USAGE_GROUP = 12,
    CBL_USAGE_COMP0 = 16,  // only while an item is read
};

// The usage as written, where one usage code stands for several storage
// forms (COMP-X is stored most significant byte first, COMP-5 in the
// machine's order).
enum class CblUsageForm : int32_t {
    kNone,
    kDisplay,
    kDisplay1,
    kNational,
    kComp,  // COMP, COMP-4, BINARY
    kComp0,
    kComp1,
    kComp2,
    kComp3,
    kComp5,
    kComp6,
    kCompX,  // COMP-X, COMP-N
    kBinaryChar,
    kBinaryShort,
    kBinaryLong,
    kBinaryDouble,
    kFloatShort,
    kFloatLong,
    kIndex,
    kPointer,  // POINTER, PROCEDURE-POINTER, FUNCTION-POINTER, PROGRAM-POINTER
};

// Sign kinds.
enum : int32_t {
    CBL_SIGN_NONE = 0,
    CBL_SIGN_SIGNED = 1,
    CBL_SIGN_LEADING = 2,
    CBL_SIGN_TRAILING = 3,
    CBL_SIGN_LEADING_SEPARATE = 4,
    CBL_SIGN_TRAILING_SEPARATE = 5,
};

// Constant value types.
enum : int32_t {
    CBL_VALUE_INVALID = 0,
    CBL_VALUE_NUMBER = 1,
    CBL_VALUE_STRING = 2,
};

// Operations of CblGetNode.
enum : int32_t {
    CBL_GET_FIRST = 1,
    CBL_GET_NEXT = 2,
    CBL_GET_PREVIOUS = 3,
    CBL_GET_LAST = 4,
    CBL_GET_CURRENT = 5,
    CBL_GET_GIVEN = 6,
    CBL_GET_NEXT_SIBLING = 7,  // same kind and parent as the current node
    CBL_GET_PREVIOUS_SIBLING = 8,
};

// Options of CblSetParserOption.
enum : int32_t {
    CBL_OPTION_FORMAT = 1,
    CBL_OPTION_COPYBOOK_PATHS = 12,
    CBL_OPTION_COPYBOOK_EXTENSIONS = 13,
    // 1 (the default): SYNCHRONIZED binary, floating-point, INDEX and POINTER
    // items start on a multiple of their size within the record, with slack
    // bytes before them, as the compiler lays them out; 0: no slack bytes,
    // for programs compiled without alignment.
    CBL_OPTION_ALIGN_SYNCHRONIZED = 14,
};

struct CBLNODE;

struct CBLKEYCOMPONENT {
    // The data name first, then its qualifiers from the inside out.
    std::vector<std::string> qualified_name;
    CBLNODE* item = nullptr;  // resolved after the parse
};

struct CBLKEY {
    std::string name;  // the name of a split key, else empty
    int32_t unique = 1;
    std::vector<CBLKEYCOMPONENT> components;
};

struct CBLNODE {
    int32_t kind = 0;
    int32_t id = 0;  // unique within one parse, in list order
    std::string file;
    int32_t line = 0;

    // Kinds 1 and 2: the file name; kind 1 also its keys in source order.
    std::string file_name;
    std::vector<CBLKEY> keys;

    // Kind 3, data item. `name` is empty for an entry without a name.
    CBLNODE* parent = nullptr;  // data item, file description, or none
    int32_t offset = 0;         // of the first occurrence, within the record
    int32_t level = 0;
    std::string name;
    CBLNODE* redefines = nullptr;
    bool synchronized = false;  // SYNCHRONIZED written for the item
    int32_t occurs = 1;         // the maximum for OCCURS ... TO ... DEPENDING ON
    int32_t size = 0;           // all occurrences
    int32_t size_one = 0;       // one occurrence
    int32_t usage = CBL_USAGE_NONE;
    int32_t group_usage = CBL_USAGE_NONE;
    CblUsageForm usage_form = CblUsageForm::kNone;
    int32_t digits = 0;
    int32_t scale = 0;
    int32_t sign = CBL_SIGN_NONE;

    // Kind 4, RENAMES: the level-01 record, the name (in `name`), the first
    // renamed item and the item after THROUGH.
    CBLNODE* record = nullptr;
    CBLNODE* renames_from = nullptr;
    CBLNODE* renames_thru = nullptr;

    // Kind 5, constant: the name (in `name`) and its value.
    int32_t value_type = CBL_VALUE_INVALID;
    int32_t number = 0;
    std::string string;
};

// The parser and its state; callers hold it only through the functions below.
struct CBLPARSER;

// A parser over the open `stream`, which stays the caller's; `file_name`
// names the source in messages, finds the copybooks beside it and tells
// when a copybook copies the source itself.
CBLPARSER* CblCreateParser(KSHANDLE stream, std::string_view file_name = {});
void CblSetParserOption(CBLPARSER* parser, int32_t option, const char* value);
void CblSetParserOption(CBLPARSER* parser, int32_t option, int32_t value);
void CblParse(CBLPARSER* parser);
CBLNODE* CblGetNode(CBLPARSER* parser, int32_t operation, int32_t kind, CBLNODE* node);
void CblDestroyParser(CBLPARSER* parser);

// The messages collected while reading; the parse goes on after each.
const std::vector<CblMessage>& CblGetParserMessages(const CBLPARSER* parser);
// Registers every further message in `hMsgQueue` too, as information
// ("01000", code 1) with the text "file:line: message"; a shortage of memory
// as "HY001". A null queue registers nothing.
void CblSetParserMsgQueue(CBLPARSER* parser, DBCHANDLE hMsgQueue);
