// The SQLCA filled from an ODBC handle's diagnostics or from the run time's own messages.
#include "runtime/esql/process/report.h"

#include <string>

#include "lib/base/platform/process/librarybox.h"
#include "lib/base/text/secretmask.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/odbc/diagnostics.h"
#include "runtime/esql/layout/sqlca.h"

namespace ks::esql {

namespace {

// Turns the diagnostics of an ODBC handle, a failure kept from earlier or the messages of a queue
// into an SQLCA, and shows them when the settings ask for it. Texts from a driver or a queue are
// masked before they reach the area, the log or a box. The area takes the first message only,
// while the display goes through the further ones too. Raise puts its own error through the queue,
// so it takes the same path as the library's messages.
constexpr const char* kLogFlag = "ESQL";
constexpr const char* kBoxCaption = "KESTRUM Tallowmere - Error";

// One message: to the debug log (after its SQLSTATE, when it has one), and
// in a task-modal box owned by the active window (where a window can be
// shown).
void Show(const std::string& text, const std::string& state = {}) {
    DBCDebugLogS(kLogFlag, (state.empty() ? text : state + " " + text).c_str());
    os::ShowLibraryBox({.owned_by_desktop = false, .with_cancel = false}, kBoxCaption, text);
}

// 1 shows warnings and failures, 2 failures only; any other value shows nothing here.
bool ShowsMessages(const EsqlSettings& settings, bool failed) {
    return settings.verbose == 1 || (settings.verbose == 2 && failed);
}

}  // namespace

void FillFromOdbc(SqlcaImage& sqlca, unsigned flags, const EsqlSettings& settings, SQLRETURN rc,
                  SQLSMALLINT handle_type, SQLHANDLE handle) {
    // ODBC clears a handle's records at the next call on it, so the caller must come here straight
    // after the call that returned `rc`.
    std::optional<odbc::Diagnostic> first =
        odbc::ReadDiagnostic(handle_type, handle, 1, kMessageCapacity);
    if (!first) {
        // Negative codes are SQL_ERROR (-1) and SQL_INVALID_HANDLE (-2); without a record both
        // give SQLCODE -1.
        if (rc < 0) {
            std::string text = "[KESTRUM][ESQL Runtime]ODBC call failed with return code " +
                               std::to_string(rc) + " and no diagnostic record";
            WriteSqlca(sqlca, flags, SqlcaOutcome{-1, "HY000", text});
            if (ShowsMessages(settings, true)) {
                Show(text);
            }
        } else {
            // A code that is no failure and has no record leaves SQLCODE 0, with a blank SQLSTATE
            // instead of "00000".
            WriteSqlca(sqlca, flags, SqlcaOutcome{0, "", ""});
        }
        return;
    }
    std::string text = text::MaskSecrets(first->text);
    // The return code itself becomes SQLCODE: SQL_SUCCESS_WITH_INFO gives 1 and sets SQLWARN0, and
    // with state "01004" (data truncated) SQLWARN1 as well.
    WriteSqlca(sqlca, flags,
               SqlcaOutcome{rc, first->state, text, rc == SQL_SUCCESS_WITH_INFO,
                            rc == SQL_SUCCESS_WITH_INFO && first->state == "01004"});
    if (ShowsMessages(settings, rc < 0)) {
        odbc::ForEachDiagnostic(handle_type, handle, kMessageCapacity,
                                [](const odbc::Diagnostic& record) {
                                    Show(text::MaskSecrets(record.text), record.state);
                                    return true;
                                });
    }
}

void FillFromEarlier(SqlcaImage& sqlca, unsigned flags, const EsqlSettings& settings,
                     const odbc::Diagnostic& failure) {
    std::string text = text::MaskSecrets(failure.text);
    WriteSqlca(sqlca, flags, SqlcaOutcome{-1, failure.state, text});
    if (ShowsMessages(settings, true)) {
        Show(text, failure.state);
    }
}

void FillFromQueue(SqlcaImage& sqlca, unsigned flags, const EsqlSettings& settings,
                   DBCHANDLE queue) {
    DBCRETURN code = 0;
    KSTCHAR_T state[6] = {};
    KSTCHAR_T text[kMessageCapacity] = {};
    if (DBCQueryMsgS(queue, &code, state, nullptr, text, sizeof text, nullptr) != DBC_SUCCESS) {
        ResetSqlca(sqlca, flags);
        return;
    }
    std::string masked = text::MaskSecrets(text);
    WriteSqlca(sqlca, flags, SqlcaOutcome{-1, state, masked});
    if (settings.verbose != 0) {
        Show(masked);
        while (DBCQueryMsgS(queue, &code, state, nullptr, text, sizeof text, nullptr) ==
               DBC_SUCCESS) {
            Show(text::MaskSecrets(text));
        }
    }
    // Without the display only one message has been read. The rest must go, or the next failure
    // would be reported with an old text.
    DBCFreeMsgsS(queue);
}

void Raise(SqlcaImage& sqlca, unsigned flags, const EsqlSettings& settings, DBCHANDLE queue,
           const char* state, const char* text) {
    // FillFromQueue reports the oldest message, so this one reaches the SQLCA only if the queue
    // was empty before.
    DBCRegisterMsgS(queue, state, 0, DBC_ERROR, text);
    FillFromQueue(sqlca, flags, settings, queue);
}

}  // namespace ks::esql
