// Feeds arbitrary statement texts through the embedded-SQL run time's
// classifier and its search for WHERE CURRENT OF, and arbitrary host-variable bytes through its
// host data formats. The first byte chooses the host variable's format, length and scale; the rest
// is the statement text and the variable's bytes. A number that reads must store back into a
// variable of its own description and read as the same value. Any memory error, undefined behaviour
// or broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "runtime/esql/classify/classification.h"
#include "runtime/esql/classify/positioned.h"
#include "runtime/esql/hostvars/hostvalue.h"
#include "runtime/esql/process/environment.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Classify(std::string_view text) {
    ks::esql::Queue queue;
    std::optional<ks::esql::Classification> classification = ks::esql::Classify(queue.get(), text);
    if (classification && classification->kind == ks::esql::StatementKind::kSelectInto) {
        Require(classification->count > 0 && classification->first.has_value());
    }
}

// A positioned statement's cursor and table are words of the text.
void FindPositioned(std::string_view text) {
    std::optional<ks::esql::PositionedTarget> target = ks::esql::FindPositionedTarget(text);
    if (target) {
        Require(target->cursor.size() < text.size() && target->table.size() < text.size());
    }
}

void RoundTrip(std::uint8_t choice, const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes(data, data + std::min<std::size_t>(size, 16));
    if (bytes.empty()) {
        return;
    }
    ks::esql::HostVar var;
    var.sql_type = SQL_DECIMAL;
    var.format = choice % 14;
    var.length = static_cast<int>(bytes.size());
    var.scale = (choice >> 4) % 4;
    var.precision = 38;
    var.address = bytes.data();
    unsigned flags = choice & 0x80 ? ks::esql::kFlagEbcdic : 0;
    ks::esql::HostNumber number;
    if (ks::esql::ReadHostNumber(var, flags, number) != ks::cobol::ConvertStatus::kOk ||
        var.format == ks::esql::kFloat4 || var.format == ks::esql::kFloat8 ||
        var.format == ks::esql::kNoConversion) {
        return;
    }
    std::string text = ks::esql::DecimalText(number);
    ks::cobol::Decimal value;
    Require(ks::cobol::ParseDecimal(text, value) == ks::cobol::ConvertStatus::kOk);
    std::vector<unsigned char> stored(bytes.size(), 0);
    var.address = stored.data();
    if (ks::esql::StoreHostNumber(var, flags, value) != ks::cobol::ConvertStatus::kOk) {
        return;
    }
    ks::esql::HostNumber again;
    Require(ks::esql::ReadHostNumber(var, flags, again) == ks::cobol::ConvertStatus::kOk);
    Require(ks::esql::DecimalText(again) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    Classify(text);
    FindPositioned(text);
    RoundTrip(data[0], data + 1, size - 1);
    return 0;
}
