// One statement on its way through an executor: the program's SQLCA and
// block, the process environment and the statement call context, with the
// steps every executor shares (reporting ODBC results, raising the run
// time's own errors, statement handles, host variables in and out).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/esql/process/environment.h"

namespace ks::esql {

class Run {
  public:
    Run(SqlcaImage& sqlca, BlockImage& block, Environment& environment, CallContext& context);

    SqlcaImage& sqlca() { return sqlca_; }
    BlockImage& block() { return block_; }
    unsigned flags() const { return flags_; }
    Environment& environment() { return environment_; }
    CallContext& context() { return context_; }
    DBCHANDLE queue() const { return context_.queue.get(); }

    // Success goes on; success with information is shown when nothing is
    // shown yet and goes on; anything else fills the SQLCA and stops.
    bool Report(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle);
    bool ReportStatement(SQLRETURN rc, SQLHSTMT statement) {
        return Report(rc, SQL_HANDLE_STMT, statement);
    }
    void Fill(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle);
    void Raise(const char* state, const char* text);
    void RaiseQueued();

    // The current connection; raises "Connection not open" without one.
    Connection* Current();
    // A new statement handle on the connection with the statement attributes
    // of the settings; null after reporting the failure.
    SQLHSTMT NewStatement(Connection& connection);
    // The text of host variable `number`, trailing blanks removed (or all
    // its bytes), translated in as host text; none after raising.
    std::optional<std::string> HostText(int number, bool keep_blanks = false);
    // Binds host variables from `first` on as parameters 1, 2, ... until a
    // number has no host variable.
    bool BindInputs(SQLHSTMT statement, int first, HostVars& parameters);
    // Moves columns 1..count into host variables 1..count.
    bool MoveTargets(SQLHSTMT statement, int count, HostVars& targets);
    // Row count into SQLERRD(3); a searched UPDATE or DELETE that touched
    // no row gives SQLCODE 100.
    void StoreRowCount(SQLHSTMT statement, std::string_view first_word);
    // The program's cursor name, trailing blanks removed.
    std::string CursorName() const;
    // A statement text from the program in the run time's character set.
    std::string TextIn(const unsigned char* bytes, std::size_t length) const;

  private:
    // Keeps the failure on the current connection when the driver now finds
    // the connection dead.
    void NoteLostConnection(SQLSMALLINT handle_type, SQLHANDLE handle);

    SqlcaImage& sqlca_;
    BlockImage& block_;
    unsigned flags_;
    Environment& environment_;
    CallContext& context_;
};

// Whether two words are equal without regard to letter case.
bool SameWord(std::string_view a, std::string_view b);
// The first word of a statement text.
std::string FirstWord(std::string_view sql);

// The text with its delimited names between the connection's quote
// characters (done to every text sent for preparing or direct execution).
std::string ConvertDelimiters(std::string_view text, char quote);

}  // namespace ks::esql
