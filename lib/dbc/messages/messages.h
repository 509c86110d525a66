// The library's message catalog: fixed English texts that operations pass as
// a part of DBCRegisterMsgS. The texts are concatenated with the parts that
// follow them without a separator, so each keeps its trailing blanks exactly.
// Token descriptions in angle brackets also name the lexer's token types.
//
// Kept in alphabetical order of the names.
#pragma once

#include "lib/dbc/messages/types.h"

// Being inline, each constant has one definition in the program however many sources include this
// header. The angle-bracket descriptions carry no trailing blank, because the text that follows
// them brings its own.
inline constexpr const KSTCHAR_T* DBCMSG_APPROXIMATE_NUMERIC_LITERAL_S =
    "<approximate numeric literal>";
// The name has two underscores before LITERAL, and uses must spell it that way.
inline constexpr const KSTCHAR_T* DBCMSG_BIT_STRING__LITERAL_S = "<bit string literal>";
inline constexpr const KSTCHAR_T* DBCMSG_BOOLEAN_LITERAL_S = "<boolean literal>";
inline constexpr const KSTCHAR_T* DBCMSG_CHARACTER_STRING_LITERAL_S = "<literal>";
// The trailing blank separates the part that follows: "Data truncated " and "NAME" give "Data
// truncated NAME".
inline constexpr const KSTCHAR_T* DBCMSG_DATA_TRUNCATED_S = "Data truncated ";
inline constexpr const KSTCHAR_T* DBCMSG_DATE_LITERAL_S = "<date literal>";
// A text without a trailing blank reads as a complete message; a part appended to it would run on,
// as in "Division by 0NAME".
inline constexpr const KSTCHAR_T* DBCMSG_DIVISION_BY_ZERO_S = "Division by 0";
inline constexpr const KSTCHAR_T* DBCMSG_DOUBLE_QUOTE_S = "<double quote>";
inline constexpr const KSTCHAR_T* DBCMSG_DUPLICATE_ENTRY_S = "Duplicate entry ";
inline constexpr const KSTCHAR_T* DBCMSG_END_OF_STATEMENT_S = "<end of statement>";
inline constexpr const KSTCHAR_T* DBCMSG_EXACT_NUMERIC_LITERAL_S = "<exact numeric literal>";
inline constexpr const KSTCHAR_T* DBCMSG_EXPRESSION_OUT_OF_RANGE_S =
    "Expression outside valid range";
inline constexpr const KSTCHAR_T* DBCMSG_HEX_STRING_LITERAL_S = "<hey string literal>";
inline constexpr const KSTCHAR_T* DBCMSG_IDENTIFIER_S = "<identifier>";
// The single quotes are part of the message, and the final blank leaves room for a following part.
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_BIT_CHAR_S =
    "A bit string literal contains a character different from '0' or '1' ";
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_DATE_STRING_S = "Illegal date literal ";
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_DIGIT_S =
    "A number contains a non numeric character ";
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_HEX_CHAR_S =
    "A hex string literal contains a non hexadecimal character ";
// Both blanks after the colon are part of the text: a following "17" gives "Illegal instruction
// code:  17". The stream error and unresolved reference texts are spaced the same way.
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_INSTRUCTION_CODE_S = "Illegal instruction code:  ";
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_INSTRUCTION_POINTER_S =
    "Instruction pointer outside code segment limits";
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_NUMERIC_LITERAL_S = "Illegal numeric literal ";
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_SOURCE_CHAR_S =
    "The SQL statement contains an illegal character ";
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_TIME_STRING_S = "Illegal time literal ";
inline constexpr const KSTCHAR_T* DBCMSG_ILLEGAL_USER_NAME_START_S =
    "An identifier may not begin with an underscore ";
inline constexpr const KSTCHAR_T* DBCMSG_INVALID_ARGUMENT_S = "Invalid function argument ";
inline constexpr const KSTCHAR_T* DBCMSG_INVALID_ESCAPE_CHARACTER_S = "Invalid escape character ";
inline constexpr const KSTCHAR_T* DBCMSG_INVALID_INTERVAL_FIELDS_S = "Invalid interval borders";
inline constexpr const KSTCHAR_T* DBCMSG_LARGE_OBJECT_LENGTH_TOKEN_S =
    "<large object length token>";
inline constexpr const KSTCHAR_T* DBCMSG_LEFT_BRACKET_OR_TRIGRAPH_S = "'[' or '['";
inline constexpr const KSTCHAR_T* DBCMSG_MISSING_BRACKET_S = "Missing ']' identifier delimiter ";
// DATE here is the keyword the literal should have followed; the texts for TIMESTAMP and TIME are
// built alike.
inline constexpr const KSTCHAR_T* DBCMSG_MISSING_DATE_STRING_S = "Missing date literal after DATE ";
inline constexpr const KSTCHAR_T* DBCMSG_MISSING_DOUBLE_QUOTE_S =
    "Missing double quote for delimiting an identifier ";
inline constexpr const KSTCHAR_T* DBCMSG_MISSING_QUOTE_S =
    "Missing quote for delimiting a literal ";
inline constexpr const KSTCHAR_T* DBCMSG_MISSING_SEPARATOR_S = "Missing separator ";
// This stands before the TIME entry because the order compares characters: after the shared
// "TIME", 'S' (83) comes before '_' (95).
inline constexpr const KSTCHAR_T* DBCMSG_MISSING_TIMESTAMP_STRING_S =
    "Missing timestamp literal after TIMESTAMP ";
inline constexpr const KSTCHAR_T* DBCMSG_MISSING_TIME_STRING_S = "Missing time literal after TIME ";
// The blanks on both sides let this join two parts: "<identifier>", this text and "FROM" give
// "<identifier> expected before FROM".
inline constexpr const KSTCHAR_T* DBCMSG_MISSING_TOKEN_S = " expected before ";
inline constexpr const KSTCHAR_T* DBCMSG_MULTIPLIER_S = "<multiplier>";
// DBCCreateMutexS registers this with "HY000". The release and request texts below are used the
// same way by the functions in dbcmutex.cpp, and none of the three expects a further part.
inline constexpr const KSTCHAR_T* DBCMSG_MUTEX_CREATION_ERROR_S =
    "Error creating a mutex semaphore";
inline constexpr const KSTCHAR_T* DBCMSG_MUTEX_RELEASE_ERROR_S =
    "Error releasing a mutex semaphore";
inline constexpr const KSTCHAR_T* DBCMSG_MUTEX_REQUEST_ERROR_S =
    "Error requesting a mutex semaphore";
// The widest of three related texts. The DATE or TIMESTAMP and the TIME or TIMESTAMP variants name
// fewer kinds, so the choice has to fit the kinds accepted at that place.
inline constexpr const KSTCHAR_T* DBCMSG_NO_DATETIME_LITERAL_S =
    "Character string is not a valid DATE, TIME or TIMESTAMP literal";
inline constexpr const KSTCHAR_T* DBCMSG_NO_DATE_TIMESTAMP_LITERAL_S =
    "Character string is not a valid DATE or TIMESTAMP literal";
// Unlike DBCMSG_ILLEGAL_HEX_CHAR_S, this speaks of a character string rather than a hex literal
// and has no trailing blank for a following part.
inline constexpr const KSTCHAR_T* DBCMSG_NO_HEX_LITERAL_S =
    "Character string contains a non hexadecimal character";
// The compiler joins the two adjacent literals with nothing between them, so the blank after the
// last "interval" is what keeps it apart from "borders".
inline constexpr const KSTCHAR_T* DBCMSG_NO_INTERVAL_LITERAL_S =
    "Character string is not a valid interval literal oder does not match the interval "
    "borders";
// RegisterNoMemory passes this with "HY001", which makes it the text for failures of the heap,
// list, table, tree and virtual memory wrappers. It therefore also covers refusals that have
// nothing to do with memory, such as a duplicate in a tree that allows none.
inline constexpr const KSTCHAR_T* DBCMSG_NO_MEMORY_S = "Not enough memory";
// The counterpart for character strings of DBCMSG_ILLEGAL_DIGIT_S, which speaks of a number and
// ends in a blank.
inline constexpr const KSTCHAR_T* DBCMSG_NO_NUMERIC_LITERAL_S =
    "Character string contains a non numeric character";
inline constexpr const KSTCHAR_T* DBCMSG_NO_TIME_TIMESTAMP_LITERAL_S =
    "Character string is not a valid TIME or TIMESTAMP literal";
inline constexpr const KSTCHAR_T* DBCMSG_QUOTE_S = "<quote>";
inline constexpr const KSTCHAR_T* DBCMSG_RESERVED_WORD_S =
    "An identifier is a reserved word in the DBC module ";
inline constexpr const KSTCHAR_T* DBCMSG_RIGHT_BRACKET_OR_TRIGRAPH_S = "']' or ']'";
inline constexpr const KSTCHAR_T* DBCMSG_SPACE_S = "<space>";
inline constexpr const KSTCHAR_T* DBCMSG_STACK_UNDERFLOW_S = "Stack underflow";
inline constexpr const KSTCHAR_T* DBCMSG_STREAM_READ_ERROR_S = "Stream read error:  ";
inline constexpr const KSTCHAR_T* DBCMSG_STREAM_WRITE_ERROR_S = "Stream write error:  ";
// Placed before the TIME entry for the same reason as above: 'S' sorts before '_'.
inline constexpr const KSTCHAR_T* DBCMSG_TIMESTAMP_LITERAL_S = "<timestamp literal>";
inline constexpr const KSTCHAR_T* DBCMSG_TIME_LITERAL_S = "<time literal>";
// One text serves literals, identifiers and keywords alike, so only a part added after the blank
// can tell which token was too long.
inline constexpr const KSTCHAR_T* DBCMSG_TRUNCATED_TOKEN_S =
    "A literal/identifier/keyword of an SQL statement is too long ";
inline constexpr const KSTCHAR_T* DBCMSG_TYPE_MISMATCH_S = "Data type mismatch";
inline constexpr const KSTCHAR_T* DBCMSG_UNRESOLVED_REFERENCE_S = "Unresolved reference:  ";
inline constexpr const KSTCHAR_T* DBCMSG_UNSIGNED_INTEGER_S = "<unsigned integer>";
inline constexpr const KSTCHAR_T* DBCMSG_UNTERMINATED_COMMENT_S = "Unterminated comment ";
