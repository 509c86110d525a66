// The Settings dialog (type mappings, SQL settings, COBOL settings) and the
// Use-Preferences dialog of the COBOL-to-SQL generator. Both are modal over
// `owner`, take their templates from `instance` (the program that holds
// settings.rc), read their values from the repository when they open and
// store them on OK; messages of the repository are shown over the dialog
// and leave `queue` empty. 1 on OK after storing, 0 on Cancel (nothing
// stored).
#pragma once

#include <windows.h>

#include "generator/repository/tlmdb.h"
#include "lib/dbc/messages/msgqueue.h"

int DefGenSettingsDialog(HINSTANCE instance, HWND owner, MSGQUEUE* queue,
                         PDBSCONNECTION_S repository);
int DefGenUsePreferencesDialog(HINSTANCE instance, HWND owner, MSGQUEUE* queue,
                               PDBSCONNECTION_S repository);
