// Each deliverable fixes its own message prefixes and out-of-memory text.
// Every probe below is a shared object with its own copy of the library,
// loaded into this one process together with the others.
#include <gtest/gtest.h>

#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/queue_records.h"

extern "C" {
// These declarations repeat by hand the signature in prefix_probe.cpp: text buffer and its size,
// then out-of-memory buffer and its size. C linkage leaves parameter types out of the symbol name,
// so the linker will not notice if the two sides drift apart.
int Probe_probe_isamdrv32(char*, int, char*, int);
int Probe_probe_sqlrecio32(char*, int, char*, int);
int Probe_probe_esqlrun32(char*, int, char*, int);
int Probe_probe_uiparts32(char*, int, char*, int);
int Probe_probe_gencore32(char*, int, char*, int);
}

namespace {

TEST(MessagePrefixes, EachDeliverableKeepsItsOwn) {
    struct Case {
        const char* deliverable;
        int (*probe)(char*, int, char*, int);
        std::string text;
        // An empty string is a real expectation: the gencore32 probe must succeed and still hand
        // back no text.
        std::string out_of_memory;
    } cases[] = {
        {"isamdrv32", Probe_probe_isamdrv32, "[KESTRUM][Brisant]Sample",
         "[KESTRUM][Brisant]Not enough memory"},
        {"sqlrecio32", Probe_probe_sqlrecio32, "[KESTRUM][SQLRECIO]Sample",
         "[KESTRUM][SQLRECIO]Not enough memory"},
        {"esqlrun32", Probe_probe_esqlrun32, "[KESTRUM][ESQL Runtime]Sample",
         "[KESTRUM][ESQL Runtime]Not enough memory"},
        {"uiparts32", Probe_probe_uiparts32, "[KESTRUM]Sample", "[KESTRUM]Not enough memory"},
        {"gencore32", Probe_probe_gencore32, "Sample", ""},
    };
    for (const Case& c : cases) {
        // Both buffers start as "unset", so a probe that returns 0 without writing fails even
        // where the expected text is empty.
        char text[600] = "unset";
        char out_of_memory[600] = "unset";
        ASSERT_EQ(c.probe(text, sizeof(text), out_of_memory, sizeof(out_of_memory)), 0)
            << c.deliverable;
        EXPECT_EQ(std::string(text), c.text) << c.deliverable;
        EXPECT_EQ(std::string(out_of_memory), c.out_of_memory) << c.deliverable;
    }
}

// The expected prefix belongs to the test program and matches none of the five above, so a prefix
// leaking in from a library would show.
TEST(MessagePrefixes, ProgramKeepsItsOwnBesideTheLoadedLibraries) {
    ks::test::ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Sample");
    EXPECT_EQ(ks::test::PopRecord(queue).text, "[KESTRUM][Test][Queue]Sample");
}

}  // namespace
