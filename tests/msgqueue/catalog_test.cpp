// Every text of the message catalog, exactly as callers concatenate it.
#include "lib/dbc/messages/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares the catalog constants one by one with a second, hand-written copy of their texts. A
// change to a message therefore has to be made in both places, and an accidental edit of a single
// blank or bracket shows up as a failure that names the entry.
TEST(MessageCatalog, EveryTextIsExact) {
    // One row per constant. The blanks at the ends of a text belong to the contract, because parts
    // are joined without separators. "Data truncated " ends in a blank so that a detail can follow
    // directly, while "Division by 0" stands alone and has none. " expected before " has a blank
    // on both sides: put between "<identifier>" and "FROM" it reads "<identifier> expected before
    // FROM". Trimming a row, or the constant behind it, would run words together in the joined
    // message.
    struct Entry {
        // The constant's name without its DBCMSG_ prefix. It takes no part in the comparison and
        // is printed only on a failure, since the two texts alone may differ by no more than a
        // trailing blank.
        const char* name;
        // Points at the library's own text and is not owned here. It has to be a null-terminated
        // string, because the loop below builds a std::string from it.
        const KSTCHAR_T* constant;
        // The expected text, written out as a literal and not derived from the constant, since a
        // value taken from the constant would match whatever the constant held.
        std::string text;
    } catalog[] = {
        {"APPROXIMATE_NUMERIC_LITERAL_S", DBCMSG_APPROXIMATE_NUMERIC_LITERAL_S,
         "<approximate numeric literal>"},
        {"BIT_STRING__LITERAL_S", DBCMSG_BIT_STRING__LITERAL_S, "<bit string literal>"},
        {"BOOLEAN_LITERAL_S", DBCMSG_BOOLEAN_LITERAL_S, "<boolean literal>"},
        {"CHARACTER_STRING_LITERAL_S", DBCMSG_CHARACTER_STRING_LITERAL_S, "<literal>"},
        {"DATA_TRUNCATED_S", DBCMSG_DATA_TRUNCATED_S, "Data truncated "},
        {"DATE_LITERAL_S", DBCMSG_DATE_LITERAL_S, "<date literal>"},
        {"DIVISION_BY_ZERO_S", DBCMSG_DIVISION_BY_ZERO_S, "Division by 0"},
        {"DOUBLE_QUOTE_S", DBCMSG_DOUBLE_QUOTE_S, "<double quote>"},
        {"DUPLICATE_ENTRY_S", DBCMSG_DUPLICATE_ENTRY_S, "Duplicate entry "},
        {"END_OF_STATEMENT_S", DBCMSG_END_OF_STATEMENT_S, "<end of statement>"},
        {"EXACT_NUMERIC_LITERAL_S", DBCMSG_EXACT_NUMERIC_LITERAL_S, "<exact numeric literal>"},
        {"HEX_STRING_LITERAL_S", DBCMSG_HEX_STRING_LITERAL_S, "<hey string literal>"},
        {"IDENTIFIER_S", DBCMSG_IDENTIFIER_S, "<identifier>"},
        {"ILLEGAL_BIT_CHAR_S", DBCMSG_ILLEGAL_BIT_CHAR_S,
         "A bit string literal contains a character different from '0' or '1' "},
        {"ILLEGAL_DATE_STRING_S", DBCMSG_ILLEGAL_DATE_STRING_S, "Illegal date literal "},
        {"ILLEGAL_DIGIT_S", DBCMSG_ILLEGAL_DIGIT_S, "A number contains a non numeric character "},
        {"ILLEGAL_HEX_CHAR_S", DBCMSG_ILLEGAL_HEX_CHAR_S,
         "A hex string literal contains a non hexadecimal character "},
        {"ILLEGAL_INSTRUCTION_CODE_S", DBCMSG_ILLEGAL_INSTRUCTION_CODE_S,
         "Illegal instruction code:  "},
        {"ILLEGAL_INSTRUCTION_POINTER_S", DBCMSG_ILLEGAL_INSTRUCTION_POINTER_S,
         "Instruction pointer outside code segment limits"},
        {"ILLEGAL_NUMERIC_LITERAL_S", DBCMSG_ILLEGAL_NUMERIC_LITERAL_S, "Illegal numeric literal "},
        {"ILLEGAL_SOURCE_CHAR_S", DBCMSG_ILLEGAL_SOURCE_CHAR_S,
         "The SQL statement contains an illegal character "},
        {"ILLEGAL_TIME_STRING_S", DBCMSG_ILLEGAL_TIME_STRING_S, "Illegal time literal "},
        {"ILLEGAL_USER_NAME_START_S", DBCMSG_ILLEGAL_USER_NAME_START_S,
         "An identifier may not begin with an underscore "},
        {"INVALID_ARGUMENT_S", DBCMSG_INVALID_ARGUMENT_S, "Invalid function argument "},
        {"INVALID_ESCAPE_CHARACTER_S", DBCMSG_INVALID_ESCAPE_CHARACTER_S,
         "Invalid escape character "},
        {"INVALID_INTERVAL_FIELDS_S", DBCMSG_INVALID_INTERVAL_FIELDS_S, "Invalid interval borders"},
        {"LARGE_OBJECT_LENGTH_TOKEN_S", DBCMSG_LARGE_OBJECT_LENGTH_TOKEN_S,
         "<large object length token>"},
        {"LEFT_BRACKET_OR_TRIGRAPH_S", DBCMSG_LEFT_BRACKET_OR_TRIGRAPH_S, "'[' or '['"},
        {"MISSING_BRACKET_S", DBCMSG_MISSING_BRACKET_S, "Missing ']' identifier delimiter "},
        {"MISSING_DATE_STRING_S", DBCMSG_MISSING_DATE_STRING_S, "Missing date literal after DATE "},
        {"MISSING_DOUBLE_QUOTE_S", DBCMSG_MISSING_DOUBLE_QUOTE_S,
         "Missing double quote for delimiting an identifier "},
        {"MISSING_QUOTE_S", DBCMSG_MISSING_QUOTE_S, "Missing quote for delimiting a literal "},
        {"MISSING_SEPARATOR_S", DBCMSG_MISSING_SEPARATOR_S, "Missing separator "},
        {"MISSING_TIMESTAMP_STRING_S", DBCMSG_MISSING_TIMESTAMP_STRING_S,
         "Missing timestamp literal after TIMESTAMP "},
        {"MISSING_TIME_STRING_S", DBCMSG_MISSING_TIME_STRING_S, "Missing time literal after TIME "},
        {"MISSING_TOKEN_S", DBCMSG_MISSING_TOKEN_S, " expected before "},
        {"MULTIPLIER_S", DBCMSG_MULTIPLIER_S, "<multiplier>"},
        {"MUTEX_CREATION_ERROR_S", DBCMSG_MUTEX_CREATION_ERROR_S,
         "Error creating a mutex semaphore"},
        {"MUTEX_RELEASE_ERROR_S", DBCMSG_MUTEX_RELEASE_ERROR_S,
         "Error releasing a mutex semaphore"},
        {"MUTEX_REQUEST_ERROR_S", DBCMSG_MUTEX_REQUEST_ERROR_S,
         "Error requesting a mutex semaphore"},
        {"NO_DATETIME_LITERAL_S", DBCMSG_NO_DATETIME_LITERAL_S,
         "Character string is not a valid DATE, TIME or TIMESTAMP literal"},
        {"NO_DATE_TIMESTAMP_LITERAL_S", DBCMSG_NO_DATE_TIMESTAMP_LITERAL_S,
         "Character string is not a valid DATE or TIMESTAMP literal"},
        {"NO_HEX_LITERAL_S", DBCMSG_NO_HEX_LITERAL_S,
         "Character string contains a non hexadecimal character"},
        {"NO_INTERVAL_LITERAL_S", DBCMSG_NO_INTERVAL_LITERAL_S,
         "Character string is not a valid interval literal oder does not match the interval "
         "borders"},
        {"NO_MEMORY_S", DBCMSG_NO_MEMORY_S, "Not enough memory"},
        {"NO_NUMERIC_LITERAL_S", DBCMSG_NO_NUMERIC_LITERAL_S,
         "Character string contains a non numeric character"},
        {"NO_TIME_TIMESTAMP_LITERAL_S", DBCMSG_NO_TIME_TIMESTAMP_LITERAL_S,
         "Character string is not a valid TIME or TIMESTAMP literal"},
        {"QUOTE_S", DBCMSG_QUOTE_S, "<quote>"},
        {"RESERVED_WORD_S", DBCMSG_RESERVED_WORD_S,
         "An identifier is a reserved word in the DBC module "},
        {"RIGHT_BRACKET_OR_TRIGRAPH_S", DBCMSG_RIGHT_BRACKET_OR_TRIGRAPH_S, "']' or ']'"},
        {"SPACE_S", DBCMSG_SPACE_S, "<space>"},
        {"STACK_UNDERFLOW_S", DBCMSG_STACK_UNDERFLOW_S, "Stack underflow"},
        {"STREAM_READ_ERROR_S", DBCMSG_STREAM_READ_ERROR_S, "Stream read error:  "},
        {"STREAM_WRITE_ERROR_S", DBCMSG_STREAM_WRITE_ERROR_S, "Stream write error:  "},
        {"TIMESTAMP_LITERAL_S", DBCMSG_TIMESTAMP_LITERAL_S, "<timestamp literal>"},
        {"TIME_LITERAL_S", DBCMSG_TIME_LITERAL_S, "<time literal>"},
        {"TRUNCATED_TOKEN_S", DBCMSG_TRUNCATED_TOKEN_S,
         "A literal/identifier/keyword of an SQL statement is too long "},
        {"TYPE_MISMATCH_S", DBCMSG_TYPE_MISMATCH_S, "Data type mismatch"},
        {"UNRESOLVED_REFERENCE_S", DBCMSG_UNRESOLVED_REFERENCE_S, "Unresolved reference:  "},
        {"UNSIGNED_INTEGER_S", DBCMSG_UNSIGNED_INTEGER_S, "<unsigned integer>"},
        {"UNTERMINATED_COMMENT_S", DBCMSG_UNTERMINATED_COMMENT_S, "Unterminated comment "},
    };
    // Guards the size of the table: the array's bytes divided by those of one row give the number
    // of rows, which must be 61. A row deleted by mistake would otherwise go unnoticed, because
    // the loop checks just the rows that are present. Adding a constant means adding its row and
    // raising this number; a constant added without a row is not detected here.
    EXPECT_EQ(sizeof(catalog) / sizeof(catalog[0]), 61u);
    // Taken by reference, so the expected strings are not copied for each row.
    for (const Entry& e : catalog) {
        // EXPECT and not ASSERT, so one run lists all the rows that differ instead of stopping at
        // the first. The comparison covers the whole text and is case-sensitive, blanks at both
        // ends included.
        EXPECT_EQ(std::string(e.constant), e.text) << e.name;
    }
}

}  // namespace
