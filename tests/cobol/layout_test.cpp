// Sizes, offsets, usages and signs of data items, as a COBOL compiler lays
// them out (GnuCOBOL with -std=mf gives the same figures).
#include <gtest/gtest.h>

#include <ostream>

#include "tests/cobol/support.h"

namespace ks::cobol::test {
namespace {

// Checks the figures a parsed data item carries against tables of expected values. Each
// parameterized test parses the COBOL text of its case, looks one item up by name and compares
// that node's fields with the case. Layout covers place, length and usage, SignAndDigits covers
// sign, digit count and scale, and BinarySize walks through the picture lengths 1 to 18 in a loop.
// The source is parsed anew for each case, so cases share no state and a new one needs just a new
// table entry.
struct LayoutCase {
    const char* source;
    const char* item;
    // Counted in bytes from the start of the record, not from the parent group: W322 in kNested
    // has 4, though it is the very first byte of its group W3.
    int32_t offset;
    // Bytes of a single occurrence. T in kTable has 5 here, while the whole table takes 60.
    int32_t size_one;
    // 1 for an item without OCCURS. A table of variable length counts its upper bound, so 1 TO 50
    // gives 50.
    int32_t occurs;
    int32_t usage;
};

// googletest finds this function through the namespace of its argument, so it must stay beside the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.source << " / " << c.item;
}

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, MatchesTheCompiler) {
    const LayoutCase& c = GetParam();
    const Parsed parsed = parse_text(c.source);
    const CBLNODE* item = parsed.item(c.item);
    // ASSERT leaves the test here, which keeps the lines below from reading through a null pointer
    // when the name is not found.
    ASSERT_NE(item, nullptr) << describe_items(parsed.parser.get());
    EXPECT_EQ(item->offset, c.offset) << describe_items(parsed.parser.get());
    EXPECT_EQ(item->size_one, c.size_one) << describe_items(parsed.parser.get());
    EXPECT_EQ(item->occurs, c.occurs);
    // The size over all occurrences follows from two other figures, so the case does not list it:
    // 5 * 12 = 60 for T.
    EXPECT_EQ(item->size, c.size_one * c.occurs);
    EXPECT_EQ(item->usage, c.usage);
}

// B shares A's bytes and is shorter, so C still starts at 10. C packs seven digits and a sign into
// eight half bytes, which makes 4 bytes and ends R at 14.
constexpr const char* kRedefines =
    "01 R. 05 A PIC X(10). 05 B REDEFINES A PIC 9(4). 05 C PIC S9(7) COMP-3.";
// Redefinitions inside a redefinition: W31, W32, W321 and W322 all start at 4. W32 is only 2 bytes
// long, but W33 follows the longer W31 at 8. Its separate sign adds a byte to four digits, so W4
// comes at 13.
constexpr const char* kNested =
    "01 W. 05 W1 PIC X(4). 05 W3. 10 W31 PIC X(4). 10 W32 REDEFINES W31. 15 W321 PIC XX.\n"
    "15 W322 REDEFINES W321 PIC 99. 10 W33 PIC S9(4) SIGN TRAILING SEPARATE. 05 W4 PIC 9.";
// H1 and H2 have no usage of their own and are packed because H is. Five digits and the sign half
// byte take 3 bytes, three digits take 2, so H covers bytes 1 to 5 and Z lies at 6.
constexpr const char* kGroupUsage =
    "01 R. 05 A PIC X. 05 H USAGE COMP-3. 10 H1 PIC 9(5). 10 H2 PIC 9(3). 05 Z PIC X.";
// In ".0." the first period is a decimal point and the second ends the entry. Taking the first as
// the end would upset everything after V. V takes 9 bytes, X 1 and Y 3, since neither S nor V
// takes storage here, so Z lies at 13.
constexpr const char* kLeadingPoint =
    "01 W. 05 G. 12 V PIC SV9(9) VALUE .0. 12 X PIC X. 12 Y PIC S9V99 VALUE +.5. 05 Z PIC X.";
constexpr const char* kTable =
    "01 R. 05 T OCCURS 12 TIMES. 10 T1 PIC 9(3). 10 T2 PIC X(2). 05 AFTER-T PIC X.";

// SYNC moves the four-byte S from offset 1 up to 4, the next multiple of its size. COMP-6 drops
// the sign half byte of an unsigned item, so 9(4) takes 2 bytes, while S9(4) keeps it and takes 3.
// COMP-0 is binary for four digits but falls back to DISPLAY, one byte a digit, for six. An edited
// picture counts each printed character: ZZ,ZZ9.99 takes 9 bytes and the two letters of CR bring
// $$,$$9.99CR to 11.
INSTANTIATE_TEST_SUITE_P(
    Items, Layout,
    testing::Values(
        LayoutCase{kRedefines, "A", 0, 10, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{kRedefines, "B", 0, 4, 1, CBL_USAGE_DISPLAY},
        LayoutCase{kRedefines, "C", 10, 4, 1, CBL_USAGE_PACKED},
        LayoutCase{kRedefines, "R", 0, 14, 1, CBL_USAGE_GROUP},
        LayoutCase{kLeadingPoint, "X", 9, 1, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{kLeadingPoint, "G", 0, 13, 1, CBL_USAGE_GROUP},
        LayoutCase{kLeadingPoint, "Z", 13, 1, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 A PIC X. 05 S PIC S9(9) COMP SYNC.", "S", 4, 4, 1, CBL_USAGE_BINARY},
        LayoutCase{"01 R. 05 A PIC X. 05 PREVIOUS PIC X(3). 05 B REDEFINES PREVIOUS PIC 9.", "B", 1,
                   1, 1, CBL_USAGE_DISPLAY},
        LayoutCase{"01 R. 05 N PIC S9(5) COMP.", "N", 0, 3, 1, CBL_USAGE_BINARY},
        LayoutCase{"01 R. 05 N PIC 9(5) COMP-5.", "N", 0, 3, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 N PIC 9(10) BINARY.", "N", 0, 5, 1, CBL_USAGE_BINARY},
        LayoutCase{"01 R. 05 N PIC S9(19) COMP.", "N", 0, 8, 1, CBL_USAGE_BINARY},
        LayoutCase{"01 R. 05 N PIC S9(7) COMP-4.", "N", 0, 4, 1, CBL_USAGE_BINARY},
        LayoutCase{"01 R. 05 N PIC 9(7) COMP.", "N", 0, 3, 1, CBL_USAGE_BINARY},
        LayoutCase{kTable, "T", 0, 5, 12, CBL_USAGE_GROUP},
        LayoutCase{kTable, "T2", 3, 2, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{kTable, "AFTER-T", 60, 1, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 N PIC 99. 05 V PIC X OCCURS 1 TO 50 DEPENDING ON N.", "V", 2, 1, 50,
                   CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 D PIC S9(5) SIGN LEADING SEPARATE.", "D", 0, 6, 1, CBL_USAGE_DISPLAY},
        LayoutCase{"01 R. 05 E PIC S9(5).", "E", 0, 5, 1, CBL_USAGE_DISPLAY},
        LayoutCase{"01 R. 05 G SIGN TRAILING SEPARATE. 10 H PIC S9(3).", "H", 0, 4, 1,
                   CBL_USAGE_DISPLAY},
        LayoutCase{"01 R. 05 Z PIC ZZ,ZZ9.99.", "Z", 0, 9, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 Z PIC $$,$$9.99CR.", "Z", 0, 11, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 X PIC X(5) DISPLAY.", "X", 0, 5, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 X DISPLAY PIC X(5).", "X", 0, 5, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"78 LEN VALUE 10. 01 R. 05 F PIC X(LEN).", "F", 0, 10, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"78 N VALUE 3. 01 R. 05 F PIC X OCCURS N. 05 G PIC X.", "G", 3, 1, 1,
                   CBL_USAGE_ALPHANUM},
        LayoutCase{kNested, "W32", 4, 2, 1, CBL_USAGE_GROUP},
        LayoutCase{kNested, "W322", 4, 2, 1, CBL_USAGE_DISPLAY},
        LayoutCase{kNested, "W33", 8, 5, 1, CBL_USAGE_DISPLAY},
        LayoutCase{kNested, "W4", 13, 1, 1, CBL_USAGE_DISPLAY},
        LayoutCase{kNested, "W", 0, 14, 1, CBL_USAGE_GROUP},
        // COMP-X with an X picture holds one byte a position.
        LayoutCase{"01 R. 05 A PIC X(2) COMP-X. 05 B PIC X.", "A", 0, 2, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 A PIC X(2) COMP-X. 05 B PIC X.", "B", 2, 1, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 A PIC X(4) COMP-X.", "A", 0, 4, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 A PIC 9(3) COMP-X.", "A", 0, 2, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 A PIC 9(5) COMP-N.", "A", 0, 3, 1, CBL_USAGE_NATIVE},
        // A usage on a group passes to its members; the group stays a group.
        LayoutCase{kGroupUsage, "H", 1, 5, 1, CBL_USAGE_GROUP},
        LayoutCase{kGroupUsage, "H1", 1, 3, 1, CBL_USAGE_PACKED},
        LayoutCase{kGroupUsage, "H2", 4, 2, 1, CBL_USAGE_PACKED},
        LayoutCase{kGroupUsage, "Z", 6, 1, 1, CBL_USAGE_ALPHANUM},
        // P positions scale the value and take no storage.
        LayoutCase{"01 R. 05 E PIC 99PPP. 05 F PIC X.", "F", 2, 1, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 E PIC PPP99.", "E", 0, 2, 1, CBL_USAGE_DISPLAY},
        LayoutCase{"01 R. 05 E PIC SVPP9.", "E", 0, 1, 1, CBL_USAGE_DISPLAY},
        // Items without a picture.
        LayoutCase{"01 R. 05 I USAGE INDEX. 05 J PIC X.", "J", 4, 1, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 I INDEX.", "I", 0, 4, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 P USAGE POINTER. 05 Q PIC X.", "Q", 8, 1, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 P USAGE PROCEDURE-POINTER.", "P", 0, 8, 1, CBL_USAGE_NONE},
        LayoutCase{"01 R. 05 L USAGE BINARY-LONG.", "L", 0, 4, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 L BINARY-SHORT UNSIGNED.", "L", 0, 2, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 L BINARY-CHAR.", "L", 0, 1, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 L BINARY-DOUBLE SIGNED.", "L", 0, 8, 1, CBL_USAGE_NATIVE},
        LayoutCase{"01 R. 05 F FLOAT-SHORT.", "F", 0, 4, 1, CBL_USAGE_COMP1},
        LayoutCase{"01 R. 05 F FLOAT-LONG.", "F", 0, 8, 1, CBL_USAGE_COMP2},
        LayoutCase{"01 R. 05 F COMP-1.", "F", 0, 4, 1, CBL_USAGE_COMP1},
        LayoutCase{"01 R. 05 F COMP-2.", "F", 0, 8, 1, CBL_USAGE_COMP2},
        LayoutCase{"01 R. 05 IX USAGE INDEX. 10 I1. 10 I2.", "I2", 4, 4, 1, CBL_USAGE_NATIVE},
        // National characters take two bytes.
        LayoutCase{"01 R. 05 K PIC N(3).", "K", 0, 6, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 K PIC G(2) DISPLAY-1.", "K", 0, 4, 1, CBL_USAGE_ALPHANUM},
        LayoutCase{"01 R. 05 A PIC 9(5) COMP-6.", "A", 0, 3, 1, CBL_USAGE_COMP6},
        LayoutCase{"01 R. 05 A PIC 9(4) COMP-6.", "A", 0, 2, 1, CBL_USAGE_COMP6},
        LayoutCase{"01 R. 05 A PIC S9(4) COMP-6.", "A", 0, 3, 1, CBL_USAGE_COMP6},
        LayoutCase{"01 R. 05 A PIC 9(4) COMP-0.", "A", 0, 2, 1, CBL_USAGE_BINARY},
        LayoutCase{"01 R. 05 A PIC S9(6) COMP-0.", "A", 0, 6, 1, CBL_USAGE_DISPLAY},
        // A redefinition longer than what it redefines: the record grows by the
        // difference, once, however many redefinitions there are.
        LayoutCase{"01 R. 05 A PIC X(4). 05 B REDEFINES A PIC X(6). 05 C REDEFINES A PIC X(6)."
                   " 05 D PIC X.",
                   "D", 6, 1, 1, CBL_USAGE_ALPHANUM}));

struct SignCase {
    const char* source;
    const char* item;
    int32_t sign;
    int32_t digits;
    // Places the decimal point stands to the left of the last stored digit; negative when it lies
    // to the right of it. PPP99 gives 3 + 2 = 5 and 99PPP gives -3, and the P positions do not
    // count as digits in either.
    int32_t scale;
};

void PrintTo(const SignCase& c, std::ostream* os) {
    *os << c.source << " / " << c.item;
}

class SignAndDigits : public testing::TestWithParam<SignCase> {};

TEST_P(SignAndDigits, FollowThePictureAndTheSignClauses) {
    const SignCase& c = GetParam();
    const Parsed parsed = parse_text(c.source);
    const CBLNODE* item = parsed.item(c.item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->sign, c.sign);
    EXPECT_EQ(item->digits, c.digits);
    EXPECT_EQ(item->scale, c.scale);
}

// A signed DISPLAY item without a SIGN clause has a trailing sign, whereas packed and binary items
// are just signed. A SIGN clause on a group reaches only its signed members, so H takes LEADING
// and U keeps none, and a clause on the member itself wins over the group's.
INSTANTIATE_TEST_SUITE_P(
    Items, SignAndDigits,
    testing::Values(
        SignCase{"01 R. 05 C PIC S9(7) COMP-3.", "C", CBL_SIGN_SIGNED, 7, 0},
        SignCase{"01 R. 05 C PIC 9(5)V99 COMP-3.", "C", CBL_SIGN_NONE, 7, 2},
        SignCase{"01 R. 05 E PIC S9(3)V9(2).", "E", CBL_SIGN_TRAILING, 5, 2},
        SignCase{"01 R. 05 E PIC S99 SIGN IS LEADING.", "E", CBL_SIGN_LEADING, 2, 0},
        SignCase{"01 R. 05 E PIC S99 LEADING SEPARATE CHARACTER.", "E", CBL_SIGN_LEADING_SEPARATE,
                 2, 0},
        SignCase{"01 R. 05 E PIC S99 TRAILING SEPARATE.", "E", CBL_SIGN_TRAILING_SEPARATE, 2, 0},
        SignCase{"01 R. 05 G SIGN LEADING. 10 H PIC S9. 10 U PIC 9.", "H", CBL_SIGN_LEADING, 1, 0},
        SignCase{"01 R. 05 G SIGN LEADING. 10 H PIC S9. 10 U PIC 9.", "U", CBL_SIGN_NONE, 1, 0},
        SignCase{"01 R. 05 G SIGN LEADING. 10 H PIC S9 SIGN TRAILING.", "H", CBL_SIGN_TRAILING, 1,
                 0},
        SignCase{"01 R. 05 E PIC 99PPP.", "E", CBL_SIGN_NONE, 2, -3},
        SignCase{"01 R. 05 E PIC PPP99.", "E", CBL_SIGN_NONE, 2, 5},
        SignCase{"01 R. 05 E PIC SVPP9.", "E", CBL_SIGN_TRAILING, 1, 3},
        SignCase{"01 R. 05 A PIC S9(5) COMP-0.", "A", CBL_SIGN_SIGNED, 5, 0},
        SignCase{"01 R. 05 A PIC S9(6) COMP-0.", "A", CBL_SIGN_TRAILING, 6, 0},
        // Digits of fixed-size binary items hold every value.
        SignCase{"01 R. 05 A PIC X(2) COMP-X.", "A", CBL_SIGN_NONE, 5, 0},
        SignCase{"01 R. 05 A BINARY-LONG.", "A", CBL_SIGN_SIGNED, 9, 0},
        SignCase{"01 R. 05 A BINARY-LONG UNSIGNED.", "A", CBL_SIGN_NONE, 10, 0}));

TEST(BinarySize, IsTheFewestBytesThatHoldEveryValue) {
    // Indexed by the number of digits, hence the unused 0 in front. The two rows differ at 7 and
    // 12 digits, where the sign bit costs a further byte: 9,999,999 fits three unsigned bytes, but
    // three signed bytes end at 8,388,607.
    const int32_t unsigned_sizes[] = {0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 8};
    const int32_t signed_sizes[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8};
    for (int d = 1; d <= 18; ++d) {
        const std::string n = std::to_string(d);
        // One record holds both items, U as COMP and S as COMP-5, so the loop also shows that the
        // two usages follow the same size rule.
        const Parsed parsed =
            parse_text("01 R. 05 U PIC 9(" + n + ") COMP. 05 S PIC S9(" + n + ") COMP-5.");
        EXPECT_EQ(parsed.item("U")->size_one, unsigned_sizes[d]) << d;
        EXPECT_EQ(parsed.item("S")->size_one, signed_sizes[d]) << d;
    }
}

}  // namespace
}  // namespace ks::cobol::test
