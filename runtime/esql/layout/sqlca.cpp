// Writing the SQLCA: a reset, an outcome with its SQLSTATE and text, no data, the row count.
#include "runtime/esql/layout/sqlca.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "lib/base/text/ebcdic.h"
#include "runtime/esql/layout/byteorder.h"

namespace ks::esql {

namespace {

// The texts in the program's character set.
void PutText(unsigned char* at, std::size_t width, std::string_view text, unsigned flags) {
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes; hence the test on the count.
    std::size_t count = std::min(width, text.size());
    if (count > 0) {
        std::memcpy(at, text.data(), count);
    }
    std::memset(at + count, ' ', width - count);
    // The conversion runs after the padding and over the whole width, so the fill blanks become
    // EBCDIC blanks too.
    if (flags & kFlagEbcdic) {
        ks_asc2ebc(at, static_cast<int32_t>(width));
    }
}

}  // namespace

void WriteSqlca(SqlcaImage& sqlca, unsigned flags, const SqlcaOutcome& outcome) {
    bool big = flags & kFlagBigEndian;
    // The cut comes before the length is written, so SQLERRML cannot exceed the field: a text of
    // 100 characters gives 70.
    std::string_view text = outcome.text.substr(0, sizeof sqlca.sqlerrmc);
    PutBinary(sqlca.sqlcode, 4, outcome.code, big);
    PutBinary(sqlca.sqlerrml, 2, static_cast<std::int64_t>(text.size()), big);
    PutText(sqlca.sqlerrmc, sizeof sqlca.sqlerrmc, text, flags);
    PutText(sqlca.sqlerrp, sizeof sqlca.sqlerrp, {}, flags);
    std::memset(sqlca.sqlerrd, 0, sizeof sqlca.sqlerrd);
    // SQLWARN and SQLSTATE lie side by side (offsets 120 and 131), so one buffer of 11 + 5 bytes
    // fills both with a single write of 16.
    char warn[sizeof sqlca.sqlwarn + sizeof sqlca.sqlstate];
    std::memset(warn, ' ', sizeof warn);
    warn[0] = outcome.warning ? 'W' : ' ';
    warn[1] = outcome.truncated ? 'W' : ' ';
    std::memcpy(warn + sizeof sqlca.sqlwarn, outcome.state.data(),
                std::min(outcome.state.size(), sizeof sqlca.sqlstate));
    PutText(sqlca.sqlwarn, sizeof warn, {warn, sizeof warn}, flags);
}

void ResetSqlca(SqlcaImage& sqlca, unsigned flags) {
    WriteSqlca(sqlca, flags, SqlcaOutcome{0, "00000", ""});
}

void SetNoData(SqlcaImage& sqlca, unsigned flags) {
    // Call this after the area has been reset or written, as WriteSqlca would overwrite both
    // fields.
    PutBinary(sqlca.sqlcode, 4, 100, flags & kFlagBigEndian);
    PutText(sqlca.sqlstate, sizeof sqlca.sqlstate, "02000", flags);
}

void SetRowCount(SqlcaImage& sqlca, unsigned flags, std::int64_t rows) {
    // Only four bytes are stored: unclamped, 3000000000 rows would read back as a negative number;
    // clamped they give 2147483647.
    rows = std::clamp<std::int64_t>(rows, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
    PutBinary(sqlca.sqlerrd[2], 4, rows, flags & kFlagBigEndian);
}

bool HasFailed(const SqlcaImage& sqlca) {
    // Testing single bytes needs no byte order. SQLCODE 100 and a warning's 1 count as well.
    return std::any_of(std::begin(sqlca.sqlcode), std::end(sqlca.sqlcode),
                       [](unsigned char byte) { return byte != 0; });
}

}  // namespace ks::esql
