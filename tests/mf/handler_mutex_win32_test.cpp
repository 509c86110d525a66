// The handler mutex is a kernel mutex another module of the process can
// open by its name while the handler layer is in use.

#include <windows.h>

#include <gtest/gtest.h>

#include "lib/mf/handler/handler.h"
#include "lib/mf/handler/handler_mutex.h"

namespace {

bool MutexExists() {
    HANDLE handle = OpenMutexA(SYNCHRONIZE, FALSE, ks::mf::HandlerMutex::Name().c_str());
    if (handle == nullptr) {
        return false;
    }
    CloseHandle(handle);
    return true;
}

TEST(HandlerMutexWin32, LivesFromTheFirstUseToTheLastTerm) {
    ASSERT_EQ(ks_mfinit(), 1);
    EXPECT_TRUE(MutexExists());
    ks_mfterm();
    EXPECT_FALSE(MutexExists());
}

}  // namespace
