// The repository the editor's tests work on: filled by the import from a
// source with two keys and a redefinition, its record ORDER-FILE/ORDER-REC.
#pragma once

#include <gtest/gtest.h>

#include "tests/import/import_support.h"

namespace ks::test::defwiz {

class ImportedOrders : public ks::test::import::ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Import(ks::test::import::FixturePath("orders.cbl"));
        ASSERT_EQ(ks::test::repostore::QueueText(queue_), "");
        ks::test::repostore::Put(file_.FILE_DESCRIPTOR, "ORDER-FILE");
        ks::test::repostore::Put(file_.RECORD, "ORDER-REC");
        ASSERT_EQ(TLMDBSelectFile(queue_, repository_, &file_), DBC_SUCCESS)
            << ks::test::repostore::QueueText(queue_);
    }

    TLMDB_FILE_S file_{};
};

}  // namespace ks::test::defwiz
