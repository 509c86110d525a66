/*
 * Makes the repository connection on the one program queue that the shared wizard state holds.
 */
#include "generator/schema/wizard/pages/repositoryconnect_win32.h"

#include "generator/repository/tlmdb.h"
#include "generator/schema/wizard/wizardstate.h"

namespace ks::defwiz {

INT_PTR PassToConnectPage(HWND, UINT, WPARAM, LPARAM) { return 0; }

PDBSCONNECTION_S ConnectRepository(HWND) { return TLMDBConnect(State().queue); }

}  // namespace ks::defwiz
