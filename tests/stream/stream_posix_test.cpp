#include <gtest/gtest.h>

#include <cerrno>

#include "lib/base/containers/stream.h"
#include "lib/remote/filestream.h"

namespace {

// Writes to /dev/full are buffered until the close, whose flush fails: the
// close reports it, and the record is released all the same.
TEST(Stream, CloseReportsAFailedFlush) {
    KSHANDLE stream = ks_stfile_s(nullptr, "/dev/full", "w");
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(ks_stputs_s("lost", stream), 0);
    errno = 0;
    EXPECT_EQ(ks_stclose_s(stream), -1);
    EXPECT_EQ(errno, ENOSPC);
}

}  // namespace
