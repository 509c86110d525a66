// Drives the run time's entries as a translated COBOL program does: the
// program's SQLCA, statement parameter block and SQLDA are byte images
// here, filled and read by their offsets, and every EXEC SQL block becomes
// KSSQLBEGINSTMT, the bind calls and KSSQLEXECDIRECT or KSSQLFETCH.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/esql/hostvars/hostvar.h"
#include "runtime/esql/layout/areas.h"

namespace ks::test {

// One host variable as a precompiler describes it, with its storage.
struct HostItem {
    int sql_type = 1;
    int precision = 0;
    int length = 0;
    int scale = 0;
    int format = 0;
    unsigned char* address = nullptr;
    // A 2-byte machine-order indicator (COMP-5), or none.
    std::int16_t* indicator = nullptr;
};

// Storage of a program's host variables: each keeps its bytes at a fixed
// address for the program's life.
class HostStorage {
  public:
    // PIC X(n).
    HostItem Text(int length, std::string_view value = {});
    // A number in a form of the host data format codes, holding `value`
    // (decimal text, the scale implied by `scale`).
    HostItem Number(int sql_type, int precision, int scale, int length, int format,
                    std::string_view value = "0");
    // PIC S9(9) COMP-5: INTEGER, machine order.
    HostItem Integer(std::string_view value = "0") { return Number(4, 9, 0, 4, 6, value); }
    std::int16_t* Indicator(std::int16_t value = 0);

  private:
    std::vector<std::vector<unsigned char>> items_;
    std::vector<std::vector<std::int16_t>> indicators_;
};

class EsqlProgram {
  public:
    explicit EsqlProgram(unsigned flags = 0);

    // One EXEC SQL block; host variables are numbered 1, 2, ... in order.
    void Exec(std::string_view sql, std::initializer_list<HostItem> hosts = {},
              std::string_view cursor = {});
    void Exec(std::string_view sql, const std::vector<HostItem>& hosts, std::string_view cursor);
    // FETCH of the named cursor into the host variables.
    void Fetch(std::string_view cursor, std::initializer_list<HostItem> hosts = {},
               int orientation = 1);
    // A statement with a descriptor area in place of host variables.
    void ExecWithSqlda(std::string_view sql, unsigned char* sqlda, std::string_view cursor = {});
    void FetchWithSqlda(std::string_view cursor, unsigned char* sqlda);

    // SQLCODE, SQLSTATE, SQLERRMC (without its padding) and SQLERRD(3),
    // read in the area's byte order and character set.
    std::int32_t code() const;
    std::string state() const;
    std::string message() const;
    std::int32_t rows() const;
    // "SQLCODE SQLSTATE message", for failures.
    std::string Outcome() const;

    esql::SqlcaImage& sqlca() { return sqlca_; }
    unsigned char* block() { return block_.data(); }
    void* henv() const;
    void* hdbc() const;

  private:
    void Begin();
    void Bind(int number, const HostItem& item);
    void SetCursor(std::string_view cursor);
    void SetText(std::string_view sql);

    unsigned flags_;
    esql::SqlcaImage sqlca_{};
    std::vector<unsigned char> block_;
};

// The run time's description of a host item.
esql::HostVar HostVarOf(const HostItem& item);
// The decimal text a numeric host item holds ("unreadable" when it holds
// no number of its form), and a text item without its trailing blanks.
std::string NumberIn(const HostItem& item);
std::string TextIn(const HostItem& item);

// A descriptor area of `entries` SQLVAR entries.
std::vector<unsigned char> MakeSqlda(int entries, bool big_endian = false);

// A table name no other program of the run uses.
std::string UniqueName(std::string_view stem);

}  // namespace ks::test
