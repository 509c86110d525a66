// The current value of an access predicate is a copy of its own, whose
// storage serves the values after it: each copy must hold its value whole
// in storage with room for it, whatever the lengths and types before it,
// and not share the source's bytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/dbc/values/value.h"
#include "lib/sql/execution/fetch/predicatestate.h"
#include "tests/machine/program.h"

namespace ks::test {
namespace {

// The type decides which member counts: bytes for a text or a binary, number for the other types.
// For DBC_VALUE_NULL the test compares neither.
struct Given {
    int type;
    std::string bytes;  // a text's characters or a binary's bytes
    int number;
};

// The result points into given.bytes and owns nothing, so given is taken by reference, must
// outlive the value and must not have its bytes reallocated meanwhile.
DBCVALUE ValueOf(Given& given) {
    DBCVALUE v{};
    v.type = given.type;
    if (given.type == DBC_VALUE_CHAR) {
        v.data.string = {static_cast<DBCLEN>(given.bytes.size()), given.bytes.data()};
    } else if (given.type == DBC_VALUE_BINARY) {
        v.data.binary = {static_cast<DBCLEN>(given.bytes.size()),
                         reinterpret_cast<KSBYTE_T*>(given.bytes.data())};
    } else {
        v.data.i = given.number;
    }
    return v;
}

using PredicateValues = MachineTest;

TEST_F(PredicateValues, EachCopyHoldsItsValueInRoomOfItsOwn) {
    DBCHANDLE queue = queue_;
    Program program(queue);
    DMACCESSPREDICATE_S predicate{};
    predicate.current =
        DBCExecObjectAddDataS(queue, program.exec(), sizeof(DBCEXECINTPTR), alignof(DBCEXECINTPTR));
    auto* state = sql::execution::StateOf(queue, program.unit(), &predicate, true);
    ASSERT_NE(state, nullptr);
    // The order matters, as one state takes all the values in turn: a longer text follows a short
    // one, an empty one follows that, types alternate, and "xyz" comes after 100 bytes. Values
    // with a zero byte give their length, since a plain literal would end at that byte: "a\0b"
    // would become "a".
    std::vector<Given> values = {
        {DBC_VALUE_CHAR, "ab", 0},
        {DBC_VALUE_CHAR, "a text longer than the first one", 0},
        {DBC_VALUE_CHAR, "", 0},
        {DBC_VALUE_INTEGER, "", 7},
        {DBC_VALUE_BINARY, std::string("\0\xFF\x01", 3), 0},
        {DBC_VALUE_NULL, "", 0},
        {DBC_VALUE_CHAR, std::string("a\0b", 3), 0},
        {DBC_VALUE_BINARY, std::string(100, '\x80'), 0},
        {DBC_VALUE_CHAR, "xyz", 0},
    };
    for (Given& given : values) {
        SCOPED_TRACE(testing::PrintToString(given.bytes) + " of type " +
                     std::to_string(given.type));
        const DBCVALUE source = ValueOf(given);
        ASSERT_TRUE(sql::execution::SetCurrentValue(queue, program.unit(), *state, &source));
        // Kept aside because the next line overwrites the bytes that the copy is compared with.
        const std::string written = given.bytes;
        // An assignment of the same length writes in place, so the source still points at these
        // bytes: a copy sharing them would now read "ZZ" instead of "ab".
        given.bytes.assign(given.bytes.size(), 'Z');  // the copy keeps its own bytes
        const DBCVALUE* current = sql::execution::CurrentValue(state);
        ASSERT_NE(current, nullptr);
        if (given.type == DBC_VALUE_NULL) {
            EXPECT_EQ(current->type, DBC_VALUE_NULL);
            continue;
        }
        ASSERT_EQ(current->type, given.type);
        // At least, not exactly: room made for a longer value before may serve a shorter one.
        EXPECT_GE(state->copy_room, ks::dbc::CopiedBytes(*current));
        if (given.type == DBC_VALUE_CHAR) {
            EXPECT_EQ(std::string(current->data.string.data,
                                  static_cast<std::size_t>(current->data.string.length)),
                      written);
            // The terminator stands behind the counted characters: for "a\0b" of length 3 it is
            // the byte at index 3, not the zero inside the text.
            EXPECT_EQ(current->data.string.data[current->data.string.length], '\0');
        } else if (given.type == DBC_VALUE_BINARY) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(current->data.binary.data),
                                  static_cast<std::size_t>(current->data.binary.length)),
                      written);
        } else {
            EXPECT_EQ(current->data.i, given.number);
        }
    }
    sql::execution::ClearState(queue, *state);
    EXPECT_EQ(sql::execution::CurrentValue(state), nullptr);
    EXPECT_EQ(States(), "");
}

}  // namespace
}  // namespace ks::test
