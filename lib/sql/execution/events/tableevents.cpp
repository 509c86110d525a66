// Table events. Registration is not built yet: dispatching to an
// environment without handlers does nothing.
#include "lib/sql/execution/events/tableevents.h"

#include "lib/dbc/msgqueue.h"

DBCRETURN SQLDispatchEventS(DBCHANDLE hMsgQueue, EVENTENV* /*hEnvironment*/, PDSTABLE_S /*Table*/,
                            DBCHANDLE /*Handle*/, SQLEVENTMASK /*Mask*/) {
    return DBCGetMsgCodeS(hMsgQueue);
}
