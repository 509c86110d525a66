// The exports of gencore32, the generator library: the effective schema
// name of a table, the table of SQL type names of the target database
// (`TYPES`) with its identifier quote (`QuoteCharacter`), both in the work
// data source, the help file with its pop-ups, the table import, the
// progress window, the repository connection page and the library's entry.
#pragma once

#include <cstdint>

#include "generator/client/dbsclient.h"
#include "lib/dbc/messages/types.h"

#ifdef _WIN32
#include <windows.h>
using TLMGENWINDOW = HWND;
using TLMGENINSTANCE = HINSTANCE;
using TLMGENPOINT = POINT;
using TLMGENMESSAGE = UINT;
using TLMGENWPARAM = WPARAM;
using TLMGENLPARAM = LPARAM;
using TLMGENDIALOGRESULT = INT_PTR;
#else
// Where no windows exist, a window and a module are opaque handles and a
// screen point two 32-bit coordinates, as on Windows.
using TLMGENWINDOW = void*;
using TLMGENINSTANCE = void*;
struct TLMGENPOINT {
    std::int32_t x;
    std::int32_t y;
};
using TLMGENMESSAGE = std::uint32_t;
using TLMGENWPARAM = std::uintptr_t;
using TLMGENLPARAM = std::intptr_t;
using TLMGENDIALOGRESULT = std::intptr_t;
#endif

extern "C" {

// The schema name a table is generated under: empty for the usage "NONE",
// the repository attribute DefaultSchemaName for "DEFAULT", else the given
// name.
KS_EXPORT DBCRETURN TLMGENGetEffectiveSchemaName(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection,
                                                 const KSCHAR_T* SchemaUsage,
                                                 const KSCHAR_T* SchemaName, KSCHAR_T* Output,
                                                 DBCLEN cOutputMax);

// The 25 built-in type names, with the double quote as QuoteCharacter
// (TLMGENSetDefaultTypes leaves QuoteCharacter as it is).
KS_EXPORT DBCRETURN TLMGENSetDefaultTarget(DBCHANDLE hMsgQueue);
KS_EXPORT DBCRETURN TLMGENSetDefaultTypes(DBCHANDLE hMsgQueue);

// The type names and the identifier quote of the database that the
// complete connection string reaches (no prompt); a target that does not
// connect changes nothing and is reported. TLMGENSetTypesFromDatabase
// leaves QuoteCharacter as it is.
KS_EXPORT DBCRETURN TLMGENSetDatabaseTarget(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnectString,
                                            DBCLEN cConnectString);
KS_EXPORT DBCRETURN TLMGENSetTypesFromDatabase(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnectString,
                                               DBCLEN cConnectString);

// gencore32's module instance, from which its dialogs and strings are
// loaded: TLMGENSetInstance stores `Instance` and returns it; until then
// TLMGENGetInstance gives the module that holds gencore32's code (null
// where modules hold no resources).
KS_EXPORT TLMGENINSTANCE TLMGENSetInstance(TLMGENINSTANCE Instance);
KS_EXPORT TLMGENINSTANCE TLMGENGetInstance();
// The library's entry: at process attach (`Reason` 1) it stores `Instance`
// (gencore32's module) with TLMGENSetInstance; always 1. Declared as the
// other libraries' entries are, so that one file may see several.
KS_EXPORT int LibMain(void* Instance, unsigned long Reason, void* Reserved);

// The repository connection page, whose template the host program holds:
// combo box 1037 (the kind: "Index Files" or "ODBC Database"), label 1040,
// field 1010 (directory or connection string) and button 1011 (browse).
// The host's page procedure hands every message to
// TLMGENConnectDialogProc, which always returns 0 (not handled). When the
// user moves on, TLMGENConnect validates the entry, records the choice for
// the current user, creates what the repository lacks and gives the open
// repository connection (the caller's, closed with TLMDBDisconnect), or
// null after telling the user why; the host then stays on the page.
// Without windows the page has nothing to read: 0 and null.
KS_EXPORT TLMGENDIALOGRESULT TLMGENConnectDialogProc(TLMGENWINDOW Window, TLMGENMESSAGE Message,
                                                     TLMGENWPARAM wParam, TLMGENLPARAM lParam);
KS_EXPORT PDBSCONNECTION_S TLMGENConnect(TLMGENWINDOW Window);

// The path of the help file: the machine's documentation directory joined
// with "dedu32.chm", read once, or the path TLMGENSetHelpFileName gave.
KS_EXPORT const KSCHAR_T* TLMGENGetHelpFileName();
// Replaces the help file's path: 1 when stored, 0 (nothing changed) when
// it is empty or longer than 511 characters without its trailing blanks.
KS_EXPORT int TLMGENSetHelpFileName(const KSCHAR_T* Path, DBCLEN cPath);

// A help pop-up at the screen point `Position`: the text of string
// resource `StringId` of gencore32, the text pop-up `TopicId` of the help
// file, or `Text` itself. The pop-up window, or null where the help viewer
// is missing (always without windows).
KS_EXPORT TLMGENWINDOW TLMGENHelpToolTip(TLMGENWINDOW Window, const TLMGENPOINT* Position,
                                         std::uint32_t StringId);
KS_EXPORT TLMGENWINDOW TLMGENHelpToolTipTopic(TLMGENWINDOW Window, const TLMGENPOINT* Position,
                                              std::uint32_t TopicId);
KS_EXPORT TLMGENWINDOW TLMGENHelpToolTipText(TLMGENWINDOW Window, const TLMGENPOINT* Position,
                                             const KSCHAR_T* Text);

// Imports tables of an ODBC database the user picks (its data source, then
// its tables in a list) into the repository, asking before a table the
// repository holds is replaced. 1 when at least one table was imported;
// always 0 without windows.
KS_EXPORT int TLMGENImportTables(TLMGENWINDOW Owner, PDBSCONNECTION_S Repository);

// A modeless progress window owned by `Owner`, visible, with a text
// (control 1043) and a progress bar (1044) the caller sets and a caption of
// the caller's; the caller destroys it. Null without windows.
KS_EXPORT TLMGENWINDOW TLMGENCreateProgressWindow(TLMGENWINDOW Owner);

}  // extern "C"
