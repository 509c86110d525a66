// Making and freeing descriptors and their records.
#include <algorithm>
#include <new>
#include <utility>

#include "brisant/driver/descriptor/descriptor.h"
#include "brisant/driver/handles/records.h"
#include "brisant/driver/handles/registry.h"
#include "lib/dbc/messages/messages.h"

namespace ks::driver {

// A descriptor that was allocated but did not become ready is treated like a failed allocation:
// HY001 is queued and the unique pointer frees it on return. Callers need only test for null.
std::unique_ptr<DRVDESCDATA> DriverAllocDescriptor(DBCHANDLE queue, SQLSMALLINT alloc_type) {
    std::unique_ptr<DRVDESCDATA> descriptor(new (std::nothrow) DRVDESCDATA(queue, alloc_type));
    if (descriptor == nullptr || !descriptor->ready()) {
        DBCRegisterMsgS(queue, "HY001", 0, DBC_ERROR, DBCMSG_NO_MEMORY_S);
        return nullptr;
    }
    return descriptor;
}

// Ownership passes to the handle: after the release only FreeExplicitDescriptor deletes the object
// here. The connection's list holds a plain pointer, and the back pointer lets the free take it
// out again.
DRVDESCDATA* AllocExplicitDescriptor(DRVCONNDATA& connection) {
    std::unique_ptr<DRVDESCDATA> descriptor =
        DriverAllocDescriptor(connection.queue.get(), SQL_DESC_ALLOC_USER);
    if (descriptor == nullptr) {
        return nullptr;
    }
    descriptor->connection = &connection;
    connection.descriptors.push_back(descriptor.get());
    RegisterHandle(descriptor.get(), SQL_HANDLE_DESC);
    return descriptor.release();
}

SQLRETURN FreeExplicitDescriptor(DRVDESCDATA* descriptor) {
    if (descriptor->alloc_type != SQL_DESC_ALLOC_USER) {
        // A statement's own descriptor goes with the statement.
        return SQL_SUCCESS;
    }
    // The handle is withdrawn before anything is taken apart, so that it is not registered while
    // the object goes away.
    UnregisterHandle(descriptor);
    // Each statement still using the descriptor falls back to its own implicit one; otherwise its
    // pointer would dangle after the delete. One descriptor can serve as both APD and ARD, hence
    // two separate tests.
    for (DRVSTMTDATA* statement : descriptor->statements) {
        if (statement->apd == descriptor) {
            statement->apd = statement->implicit_apd.get();
        }
        if (statement->ard == descriptor) {
            statement->ard = statement->implicit_ard.get();
        }
    }
    auto& list = descriptor->connection->descriptors;
    list.erase(std::remove(list.begin(), list.end(), descriptor), list.end());
    delete descriptor;
    return SQL_SUCCESS;
}

// The records are freed, so pointers from GetDescriptorRecord are invalid afterwards. The bookmark
// record and the header fields other than the count stay.
void ClearDescriptorRecords(DRVDESCDATA& descriptor) {
    descriptor.records.clear();
    descriptor.sources.clear();
    descriptor.spare_records.clear();
    descriptor.spare_sources.clear();
    descriptor.count = 0;
}

// Keeps the records for DescribedAsBefore only if each has its source. If column 3 of 5 had no
// description, just 2 sources exist, and everything is cleared.
void SetDescriptorRecordsAside(DRVDESCDATA& descriptor) {
    const bool filled = descriptor.count > 0 &&
                        descriptor.sources.size() == static_cast<std::size_t>(descriptor.count) &&
                        descriptor.records.size() >= descriptor.sources.size();
    if (!filled) {
        ClearDescriptorRecords(descriptor);
        return;
    }
    descriptor.spare_records = std::move(descriptor.records);
    descriptor.spare_sources = std::move(descriptor.sources);
    // A moved-from vector has no specified content, so both are emptied explicitly. The count of 0
    // is what lets DescribedAsBefore take the spare records back.
    descriptor.records.clear();
    descriptor.sources.clear();
    descriptor.count = 0;
}

// A statement is listed once, even when it uses the descriptor for both rows and parameters.
void AttachStatementToDescriptor(DRVDESCDATA* descriptor, DRVSTMTDATA* statement) {
    if (descriptor != nullptr &&
        std::find(descriptor->statements.begin(), descriptor->statements.end(), statement) ==
            descriptor->statements.end()) {
        descriptor->statements.push_back(statement);
    }
}

// Must run before the statement is destroyed, because FreeExplicitDescriptor writes to each
// statement listed.
void DetachStatementFromDescriptor(DRVDESCDATA* descriptor, DRVSTMTDATA* statement) {
    if (descriptor != nullptr) {
        auto& list = descriptor->statements;
        list.erase(std::remove(list.begin(), list.end(), statement), list.end());
    }
}

DRVDESCREC* GetDescriptorRecord(DBCHANDLE queue, DRVDESCDATA& descriptor, SQLSMALLINT number) {
    // Record 0 is the bookmark, which exists whatever the count is.
    if (number == 0) {
        return &descriptor.bookmark;
    }
    // Compared unsigned: a negative number is always beyond the count.
    if (static_cast<SQLUSMALLINT>(number) > static_cast<SQLUSMALLINT>(descriptor.count)) {
        DBCRegisterMsgS(queue, "07009", 0, DBC_ERROR, "Invalid descriptor number");
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(number - 1);
    // Records are made on first request: asking for 3 in an empty list makes three slots and fills
    // only the last. Growing the list moves the owning pointers, not the records, so addresses
    // given out before stay valid.
    if (descriptor.records.size() <= index) {
        descriptor.records.resize(index + 1);
    }
    std::unique_ptr<DRVDESCREC>& slot = descriptor.records[index];
    if (slot == nullptr) {
        slot = std::make_unique<DRVDESCREC>();
    }
    return slot.get();
}

DRVDESCREC* GrowDescriptorRecord(DBCHANDLE queue, DRVDESCDATA& descriptor, SQLSMALLINT number) {
    // Compared signed, so a negative number does not change the count and is refused by
    // GetDescriptorRecord.
    if (number > descriptor.count) {
        descriptor.count = number;
    }
    return GetDescriptorRecord(queue, descriptor, number);
}

}  // namespace ks::driver
