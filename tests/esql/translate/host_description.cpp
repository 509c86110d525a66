/*
 * Works out, for the data items of a COBOL source, which SQL type and host data format code
 * describe their storage. ReadHostItems runs the copybook parser over the text and passes each
 * named item to Describe, which fills in a description and, where the item cannot serve as a host
 * variable, a reason. The reason decides which of the two maps the item goes into, and a name
 * found twice ends up refused.
 */
#include "tests/esql/translate/host_description.h"

#include <memory>

#include "generator/schema/copybook/cbl_parser.h"
#include "lib/base/containers/stream.h"
#include "runtime/esql/hostvars/hostvar.h"

namespace ks::test::translate {

namespace {

using namespace ks::esql;  // the host data format codes

// A binary item with decimal places is bound as a decimal, since the integer types carry no scale:
// PIC 9(7)V99 COMP-5 becomes SQL_DECIMAL with scale 2. Otherwise the size in bytes picks the type,
// and sizes other than 1, 2 and 4 go to SQL_BIGINT.
int BinaryType(const CBLNODE& item) {
    if (item.scale != 0) {
        return SQL_DECIMAL;
    }
    switch (item.size) {
        case 1: return SQL_TINYINT;
        case 2: return SQL_SMALLINT;
        case 4: return SQL_INTEGER;
        default: return SQL_BIGINT;
    }
}

// Sets `reason` only for a sign form without a format code; the 0 returned with it is not used.
int ZonedFormat(const CBLNODE& item, std::string& reason) {
    switch (item.sign) {
        case CBL_SIGN_NONE: return kZonedUnsigned;
        case CBL_SIGN_SIGNED:
        case CBL_SIGN_TRAILING: return kZonedSigned;
        case CBL_SIGN_TRAILING_SEPARATE: return kTrailingSeparate;
        case CBL_SIGN_LEADING_SEPARATE: return kLeadingSeparate;
        default: reason = "a leading embedded sign has no host data format"; return 0;
    }
}

// The description of one elementary item, or a reason in `reason`.
HostDescription Describe(const CBLNODE& item, std::string& reason) {
    const bool is_signed = item.sign != CBL_SIGN_NONE;
    // Starts from the parser's digits, size in bytes and scale; the cases below fill in type and
    // format or replace the whole. For PIC S9(17)V9 COMP-3 that is 18 digits, 10 bytes and scale
    // 1.
    HostDescription d{0, item.digits, item.size, item.scale, 0};
    // A reason set here does not end the function. The switch may replace it with another reason
    // but never clears it, so the item stays refused.
    if (item.occurs != 1) {
        reason = "a table (OCCURS) is not a host variable";
    } else if (item.scale < 0 || item.scale > item.digits) {
        reason = "a scale outside its digits (P) has no host data format";
    }
    switch (item.usage) {
        // For text, the size serves as both precision and length: PIC X(7) gives 7 and 7.
        case CBL_USAGE_ALPHANUM: d = {SQL_CHAR, item.size, item.size, 0, kPackedUnsigned}; break;
        case CBL_USAGE_DISPLAY:
            d.sql_type = SQL_DECIMAL;
            d.format = ZonedFormat(item, reason);
            break;
        case CBL_USAGE_PACKED:
            d.sql_type = SQL_DECIMAL;
            d.format = is_signed ? kPackedSigned : kPackedUnsigned;
            break;
        case CBL_USAGE_BINARY:
            d.sql_type = BinaryType(item);
            d.format = is_signed ? kBinarySignedBig : kBinaryUnsignedBig;
            break;
        case CBL_USAGE_NATIVE:
            // COMP-X keeps its most significant byte first, COMP-5 the machine's order.
            d.sql_type = BinaryType(item);
            if (item.usage_form == CblUsageForm::kCompX) {
                d.format = is_signed ? kBinarySignedBig : kBinaryUnsignedBig;
            } else {
                d.format = is_signed ? kBinarySignedMachine : kBinaryUnsignedMachine;
            }
            break;
        // Floating-point items have no PICTURE to count digits from, so precision and length are
        // fixed by the type.
        case CBL_USAGE_COMP1: d = {SQL_REAL, 7, 4, 0, kFloat4}; break;
        case CBL_USAGE_COMP2: d = {SQL_DOUBLE, 15, 8, 0, kFloat8}; break;
        default:
            reason = item.usage == CBL_USAGE_GROUP ? "a group item is not a host variable"
                                                   : "its usage has no host data format";
    }
    return d;
}

struct ParserCloser {
    void operator()(CBLPARSER* parser) const { CblDestroyParser(parser); }
};
struct StreamCloser {
    void operator()(void* stream) const { ks_stclose_s(static_cast<KSHANDLE>(stream)); }
};

}  // namespace

HostItems ReadHostItems(const std::string& source, std::string_view file_name) {
    HostItems read;
    // A copy that can be written to, since the stream call is given a pointer to non-const data.
    // It is declared before the stream and so outlives it.
    std::string buffer = source;
    std::unique_ptr<void, StreamCloser> stream(ks_ststring_s(nullptr, buffer.data(), buffer.size()));
    // Declared after the stream, so it is destroyed first, while the stream it was created on is
    // still open.
    std::unique_ptr<CBLPARSER, ParserCloser> parser(
        CblCreateParser(static_cast<KSHANDLE>(stream.get()), file_name));
    if (parser == nullptr) {
        // With both maps empty, a host variable is later refused as not described.
        return read;
    }
    CblParse(parser.get());
    for (CBLNODE* node = CblGetNode(parser.get(), CBL_GET_FIRST, CBL_NODE_DATA_ITEM, nullptr);
         node != nullptr;
         node = CblGetNode(parser.get(), CBL_GET_NEXT, CBL_NODE_DATA_ITEM, nullptr)) {
        if (node->name.empty()) {
            continue;
        }
        const std::string name = UpperCase(node->name);
        std::string reason;
        HostDescription description = Describe(*node, reason);
        // Looks in both maps, so a third item of the same name is refused as well, after the
        // second has taken the first out of `described`.
        if (read.described.count(name) != 0 || read.refused.count(name) != 0) {
            reason = "its name is not unique in the program";
            read.described.erase(name);
        }
        if (reason.empty()) {
            read.described.emplace(name, description);
        } else {
            read.refused[name] = reason;
        }
    }
    return read;
}

}  // namespace ks::test::translate
