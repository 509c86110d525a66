// Logon: the completed attribute string of the prompt, and logging on to
// in-process data sources made on first use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant {
namespace {

// Lets unique_ptr own the untyped queue handle, so the queue is also destroyed when an ASSERT
// leaves a test early.
struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using Queue = std::unique_ptr<void, QueueDeleter>;

// Completes the attributes without a window, so no dialog can be shown over one. The X filling
// makes output that was never written visible in a comparison. Codes from 0 upwards pass here,
// because a cut result is a warning and not an error; callers check the exact code on the queue.
std::string Prompt(DBCHANDLE queue, const std::string& attributes, DBCLEN capacity = 1024) {
    std::vector<KSTCHAR_T> out(static_cast<std::size_t>(capacity) + 1, 'X');
    EXPECT_GE(BNLogonPromptS(queue, nullptr, attributes.c_str(), DBC_NTS, out.data(), capacity), 0);
    return out.data();
}

TEST(LogonPrompt, TheFiveKeysComeFirstAndTheOthersFollowInTheirOrder) {
    Queue queue(DBCCreateMsgQueueS(nullptr));
    struct Case {
        const char* in;
        const char* out;
    };
    // Missing keys among the first five are filled in, with Protected defaulting to No. Note the
    // row with Protected=yes: the lower-case value comes back as No. In the same row the BNUI keys
    // are taken out while HelpFile passes through. With a Location the password is encoded, unless
    // it already has the encoded form or a Product is given, as the last three rows show.
    const Case cases[] = {
        {"Product=Orvex", "UID=;PWD=;Variables={};Environment=;Protected=No;Product=Orvex"},
        {"", "UID=;PWD=;Variables={};Environment=;Protected=No"},
        // In process the password stays the one given: the location checks it.
        {"DBQ=/d;PWD=pw;UID=u;Protected=Yes;Environment=E1;Variables={A=1}",
         "UID=u;PWD=pw;Variables={A=1};Environment=E1;Protected=Yes;DBQ=/d"},
        {"UID=u;PWD=0011223344556677",
         "UID=u;PWD=0011223344556677;Variables={};"
         "Environment=;Protected=No"},
        // Values that hold a separator are braced, wherever they go.
        {"Mode={a;b};Key={x=y};Empty=;UID={p;Protected=No}",
         "UID={p;Protected=No};PWD=;Variables={};Environment=;Protected=No;Mode={a;b};"
         "Key={x=y};Empty="},
        {"Protected=yes;BNUIMaxUserId=20;BNUIMaxPassword=16;BNUILogonHelpId=7;HelpFile=h",
         "UID=;PWD=;Variables={};Environment=;Protected=No;HelpFile=h"},
        // A server expects the legacy form as text: encoded, or passed on.
        {"Location=SRV;UID=ADMIN;PWD=s3cret",
         "UID=ADMIN;PWD=223883DD76960E77;Variables={};Environment=;Protected=No;Location=SRV"},
        {"Location=SRV;UID=ADMIN;PWD=223883dd76960e77",
         "UID=ADMIN;PWD=223883dd76960e77;Variables={};Environment=;Protected=No;Location=SRV"},
        {"Location=SRV;UID=ADMIN;PWD=s3cret;Product=Orvex",
         "UID=ADMIN;PWD=s3cret;Variables={};Environment=;Protected=No;Location=SRV;"
         "Product=Orvex"},
    };
    // One queue serves all cases, so a message left behind by one would also fail the code check
    // of those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Prompt(queue.get(), c.in), c.out);
        EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_SUCCESS);
    }
}

TEST(LogonPrompt, ATooSmallOutputIsCutWithAWarningAndABadValueRefused) {
    Queue queue(DBCCreateMsgQueueS(nullptr));
    // A capacity of 10 includes the terminator, so nine characters of "UID=u;PWD=;..." remain:
    // "UID=u;PWD".
    EXPECT_EQ(Prompt(queue.get(), "UID=u", 10), "UID=u;PWD");
    EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_SUCCESS_WITH_INFO);
    // Drops the warning, so the refused calls start with an empty queue.
    DBCFreeMsgsS(queue.get());
    KSTCHAR_T out[64] = "untouched";
    // The value opens a brace inside itself and never closes it. The refusal must come before
    // anything is written to the output, which the marker text shows.
    EXPECT_EQ(BNLogonPromptS(queue.get(), nullptr, "Variables={a{b", DBC_NTS, out, sizeof out),
              DBC_ERROR);
    // A maximum of 0 is refused, whereas 16 is accepted in the cases above.
    EXPECT_EQ(BNLogonPromptS(queue.get(), nullptr, "BNUIMaxPassword=0", DBC_NTS, out, sizeof out),
              DBC_ERROR);
    EXPECT_STREQ(out, "untouched");
}

TEST(Logon, ATemporaryDataSourceIsMadeOnceAndItsLogonChecked) {
    Queue queue(DBCCreateMsgQueueS(nullptr));
    ks::os::ScopedTempDirectory dir("logon");
    // Every logon below uses this same base, and the qualifier is what leads them all to the one
    // data source in the temporary directory.
    const std::string base = "FileType=Temp;Layout=Version5;Qualifier=" + dir.path();
    KSTCHAR_T out[512] = {};
    // The first logon creates the source, and its UID, PWD and Protected=Yes become what later
    // logons are checked against.
    DBCHANDLE first = BNLogonS(queue.get(), nullptr, (base + ";Protected=Yes;UID=A;PWD=pw").c_str(),
                               DBC_NTS, out, sizeof out, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(out), "UID=A;PWD=pw;Variables={};Environment=;Protected=Yes;" + base);
    EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_SUCCESS);
    EXPECT_EQ(BNDisconnectS(queue.get(), first), DBC_SUCCESS);

    // Made once: the second logon finds it and checks the password; a
    // refusal without a dialog ends as cancelled, whatever the client says
    // about protection.
    for (const char* wrong : {";UID=A;PWD=bad", ";UID=B;PWD=pw", ";Protected=No"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(
            BNLogonS(queue.get(), nullptr, (base + wrong).c_str(), DBC_NTS, out, sizeof out, 0),
            nullptr);
        EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_NO_DATA);
        // The code would otherwise stay on the queue, and the next round could pass on the NO_DATA
        // of this one.
        DBCFreeMsgsS(queue.get());
    }
    // The right credentials still work after the refusals, without Protected=Yes being repeated. A
    // caller that does not want the completed string passes a null output with length 0.
    DBCHANDLE again =
        BNLogonS(queue.get(), nullptr, (base + ";UID=A;PWD=pw").c_str(), DBC_NTS, nullptr, 0, 0);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(BNDisconnectS(queue.get(), again), DBC_SUCCESS);
}

}  // namespace
}  // namespace ks::brisant
