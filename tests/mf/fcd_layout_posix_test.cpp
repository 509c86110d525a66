// Our FCD3 layout against the one GnuCOBOL's run time fills in.
#include <gtest/gtest.h>
#include <libcob.h>

#include <cstddef>

#include "lib/mf/fcd3.h"

namespace {

// Compares width as well as offset, since a field can start in the right place and still be too
// short or too long. #ours puts the field's name in the failure message. This expands to two
// statements, so under an unbraced if only the first would be guarded.
#define KS_SAME_OFFSET(ours, theirs)                                    \
    EXPECT_EQ(offsetof(MFFCD3, ours), offsetof(FCD3, theirs)) << #ours; \
    EXPECT_EQ(sizeof(MFFCD3::ours), sizeof(FCD3::theirs)) << #ours

TEST(Fcd3Layout, MatchesGnuCobol) {
    // The total size can catch a field added or dropped at the end, which the offsets below would
    // not show. EXPECT lets the field checks run on, so one run lists every mismatch.
    EXPECT_EQ(sizeof(MFFCD3), sizeof(FCD3));
    KS_SAME_OFFSET(status, fileStatus);
    KS_SAME_OFFSET(length, fcdLen);
    KS_SAME_OFFSET(version, fcdVer);
    KS_SAME_OFFSET(organization, fileOrg);
    KS_SAME_OFFSET(accessmode, accessFlags);
    KS_SAME_OFFSET(openmode, openMode);
    KS_SAME_OFFSET(recordingmode, recordMode);
    KS_SAME_OFFSET(fileformat, fileFormat);
    KS_SAME_OFFSET(datacompress, compType);
    KS_SAME_OFFSET(otherflags, otherFlags);
    KS_SAME_OFFSET(fsflags, fsFlags);
    KS_SAME_OFFSET(configflags, confFlags);
    KS_SAME_OFFSET(miscflags, miscFlags);
    KS_SAME_OFFSET(lockmode, lockMode);
    KS_SAME_OFFSET(callerflags, gcFlags);
    KS_SAME_OFFSET(namelength, fnameLen);
    KS_SAME_OFFSET(keyid, refKey);
    KS_SAME_OFFSET(keylength, effKeyLen);
    KS_SAME_OFFSET(options, opt);
    KS_SAME_OFFSET(currentreclen, curRecLen);
    KS_SAME_OFFSET(minreclength, minRecLen);
    KS_SAME_OFFSET(maxreclength, maxRecLen);
    KS_SAME_OFFSET(reladdroffset, relByteAdrs);
    KS_SAME_OFFSET(relativekey, relKey);
    KS_SAME_OFFSET(handle, _fileHandle);
    KS_SAME_OFFSET(recordaddress, _recPtr);
    KS_SAME_OFFSET(filenameaddress, _fnamePtr);
    KS_SAME_OFFSET(keydefaddress, _kdbPtr);
    KS_SAME_OFFSET(sortaddress, _dfSortPtr);
}

}  // namespace
