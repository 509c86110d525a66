/*
 * Checks one set of stream calls over two kinds of source: a character array in memory and a file
 * reached through the module's file functions. A creating call returns a handle to a record, which
 * lies in the caller's heap or in one of its own; the reads, writes and seeks then go through that
 * handle until it is closed. The two kinds differ in some return values and in what a position
 * counts, which is why they have separate tests. A stream in a caller's heap has to be closed
 * before that heap is destroyed.
 */
#include "lib/base/containers/stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/remote/filestream.h"
#include "lib/remote/ksstdio.h"

namespace {

using ks::os::ScopedTempDirectory;

// A stream closed at the end of the scope.
class Handle {
  public:
    explicit Handle(KSHANDLE handle) : handle_(handle) {}
    // A null handle may be closed as well, so a failed creation needs no special case here.
    ~Handle() { ks_stclose_s(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    KSHANDLE get() const { return handle_; }

  private:
    KSHANDLE handle_;
};

// Binary mode keeps the returns and line feeds of the test data as written.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

// Every line ks_stgets_s gives with Count `count`, then whether the stream
// is at its end.
std::vector<std::string> Lines(KSHANDLE handle, int count) {
    std::vector<std::string> lines;
    std::vector<char> buffer(count);
    // The count must be above zero: a count of 0 gives the buffer back without advancing, and the
    // loop would not end.
    while (ks_stgets_s(buffer.data(), count, handle) != nullptr) {
        lines.emplace_back(buffer.data());
    }
    // Null also stands for a refused call, so the end state is checked to make sure the lines
    // really ran out.
    EXPECT_EQ(ks_steof_s(handle), 1);
    return lines;
}

TEST(StringStream, GetcRunsToTheEndAndSeekStartsOver) {
    char text[] = "ABCD";
    Handle s(ks_ststring_s(nullptr, text, 4));
    ASSERT_NE(s.get(), nullptr);
    std::string read;
    for (int i = 0; i < 4; ++i) {
        read += static_cast<char>(ks_stgetc_s(s.get()));
        // Even after the last character the stream does not report its end; that takes a read that
        // finds nothing, like the one after the loop.
        EXPECT_EQ(ks_steof_s(s.get()), 0);
    }
    EXPECT_EQ(read, "ABCD");
    EXPECT_EQ(ks_stgetc_s(s.get()), -1);
    EXPECT_EQ(ks_steof_s(s.get()), 1);
    EXPECT_EQ(ks_sttell_s(s.get()), 4);

    EXPECT_EQ(ks_stseek_s(s.get(), 0, 0), 0);
    EXPECT_EQ(ks_steof_s(s.get()), 0);
    EXPECT_EQ(ks_stgetc_s(s.get()), 'A');
}

TEST(StringStream, BytesAboveTheSignedRangeComeBackPositive) {
    // As a signed char the second byte would be -1 and look like the end of the stream; both have
    // to come back as values from 0 to 255.
    char text[] = "\xE9\xFF";
    Handle s(ks_ststring_s(nullptr, text, 2));
    EXPECT_EQ(ks_stgetc_s(s.get()), 0xE9);
    EXPECT_EQ(ks_stgetc_s(s.get()), 0xFF);
    EXPECT_EQ(ks_stgetc_s(s.get()), -1);
}

TEST(StringStream, OneCharacterCanBePushedBack) {
    char text[] = "ABCD";
    Handle s(ks_ststring_s(nullptr, text, 4));
    EXPECT_EQ(ks_stgetc_s(s.get()), 'A');
    // The pushed-back character takes the place of the one read, so the position goes back to 0
    // and B follows X. It is kept beside the string, whose text stays "ABCD".
    EXPECT_EQ(ks_stungetc_s(s.get(), 'X'), 'X');
    EXPECT_EQ(ks_sttell_s(s.get()), 0);
    errno = 0;
    // There is room for one character only, and X has not been read yet; the refusal leaves it in
    // place.
    EXPECT_EQ(ks_stungetc_s(s.get(), 'Y'), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(ks_stgetc_s(s.get()), 'X');
    EXPECT_EQ(ks_stgetc_s(s.get()), 'B');
    EXPECT_STREQ(text, "ABCD");

    // A line read starts with the pushed-back character.
    EXPECT_EQ(ks_stungetc_s(s.get(), 'Z'), 'Z');
    char line[8];
    // B was the last character read, so Z takes its place and the line goes on with C and D.
    ASSERT_EQ(ks_stgets_s(line, sizeof line, s.get()), line);
    EXPECT_STREQ(line, "ZCD");

    // Nothing goes back before the start.
    Handle fresh(ks_ststring_s(nullptr, text, 4));
    EXPECT_EQ(ks_stungetc_s(fresh.get(), 'Q'), -1);
    EXPECT_EQ(ks_stgetc_s(fresh.get()), 'A');
}

TEST(StringStream, GetsStopsAtCountLineFeedOrEnd) {
    char text[] = "ab\ncd";
    struct Case {
        int count;
        std::vector<std::string> lines;
    } cases[] = {
        {3, {"ab", "\n", "cd"}},
        {2, {"a", "b", "\n", "c", "d"}},
        {80, {"ab\n", "cd"}},
    };
    for (const Case& c : cases) {
        Handle s(ks_ststring_s(nullptr, text, 5));
        EXPECT_EQ(Lines(s.get(), c.count), c.lines) << "Count " << c.count;
    }
}

TEST(StringStream, GetsRefusesBadArguments) {
    char text[] = "abc";
    Handle s(ks_ststring_s(nullptr, text, 3));
    char line[8] = "keep";
    EXPECT_EQ(ks_stgets_s(line, -1, s.get()), nullptr);
    EXPECT_EQ(ks_stgets_s(nullptr, 4, s.get()), nullptr);
    // A count of 0 is no error: the buffer comes back unchanged, and the position does not move.
    EXPECT_EQ(ks_stgets_s(line, 0, s.get()), line);
    EXPECT_STREQ(line, "keep");
    EXPECT_EQ(ks_sttell_s(s.get()), 0);
}

TEST(StringStream, SeekComputesFromStartPositionOrEnd) {
    char text[] = "0123456789";
    // Each case starts at position 4 of a string of ten characters. Positions from 0 to 10 are
    // allowed, the end included: 3 from the current position gives 7, while 7 would give 11 and is
    // refused.
    struct Case {
        int where;
        std::int32_t offset;
        std::int64_t position;  // -1: refused, the position stays at 4
    } cases[] = {
        {0, 0, 0},   {0, 10, 10}, {1, 3, 7},  {1, -4, 0}, {2, 0, 10},   {2, -10, 0},
        {0, 11, -1}, {0, -1, -1}, {1, 7, -1}, {2, 1, -1}, {2, -11, -1}, {3, 0, -1},
    };
    for (const Case& c : cases) {
        Handle s(ks_ststring_s(nullptr, text, 10));
        ASSERT_EQ(ks_stseek_s(s.get(), 4, 0), 0);
        errno = 0;
        int result = ks_stseek_s(s.get(), c.offset, c.where);
        if (c.position < 0) {
            EXPECT_NE(result, 0) << c.where << "/" << c.offset;
            EXPECT_EQ(errno, EINVAL) << c.where << "/" << c.offset;
            EXPECT_EQ(ks_sttell_s(s.get()), 4) << c.where << "/" << c.offset;
        } else {
            EXPECT_EQ(result, 0) << c.where << "/" << c.offset;
            EXPECT_EQ(ks_sttell_s(s.get()), c.position) << c.where << "/" << c.offset;
        }
    }
}

TEST(StringStream, WritesInPlaceUntilTheStringIsFull) {
    char text[] = "xyz";
    Handle s(ks_ststring_s(nullptr, text, 3));
    errno = 0;
    EXPECT_EQ(ks_stputs_s("hello", s.get()), -1);
    EXPECT_EQ(errno, ENOSPC);
    // The text is written as far as it fits before the call reports the full string, so a failure
    // here does not mean that nothing changed.
    EXPECT_STREQ(text, "hel");
    EXPECT_EQ(ks_stputc_s('!', s.get()), -1);

    ASSERT_EQ(ks_stseek_s(s.get(), 1, 0), 0);
    // On a string success is 1, whereas a file stream returns the character written.
    EXPECT_EQ(ks_stputc_s('E', s.get()), 1);
    EXPECT_EQ(ks_stputs_s("", s.get()), -1);
    EXPECT_EQ(ks_stputs_s("L", s.get()), 1);
    EXPECT_STREQ(text, "hEL");
    EXPECT_EQ(ks_stread_s(text, 1, 3, s.get()), 0u);
    EXPECT_EQ(ks_stwrite_s("abc", 1, 3, s.get()), 0u);
    EXPECT_STREQ(text, "hEL");
}

TEST(StringStream, NullBufferIsAnEmptyString) {
    // Without a buffer the length of 100 is ignored and the string has length 0, so even a seek to
    // 1 is refused.
    Handle s(ks_ststring_s(nullptr, nullptr, 100));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(ks_stgetc_s(s.get()), -1);
    EXPECT_EQ(ks_stputc_s('a', s.get()), -1);
    EXPECT_EQ(ks_stseek_s(s.get(), 1, 0), 1);
}

TEST(Stream, RecordLivesInTheCallersHeapOrItsOwn) {
    KSHEAP heap = ks_hpcreate(1024);
    char text[] = "a";
    // The handle points to the stream's record, which the cast opens up so that its heap fields
    // can be checked.
    auto* borrowed = static_cast<ks::stream::PSTREAMDATA>(ks_ststring_s(heap, text, 1));
    auto* own = static_cast<ks::stream::PSTREAMDATA>(ks_ststring_s(nullptr, text, 1));
    ASSERT_NE(borrowed, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(borrowed->heap, heap);
    EXPECT_EQ(borrowed->isprivate, 0);
    EXPECT_NE(own->heap, heap);
    EXPECT_EQ(own->isprivate, 1);
    // The borrowed heap belongs to the caller, so closing the stream leaves it to be destroyed
    // below; the close has to come first, because the record lies inside it.
    EXPECT_EQ(ks_stclose_s(borrowed), 1);
    EXPECT_EQ(ks_stclose_s(own), 1);
    ks_hpdestroy(heap);
}

TEST(Stream, NullHandleGivesEachFailureValue) {
    char buffer[8] = "keep";
    struct Case {
        const char* name;
        std::function<std::int64_t()> run;
        std::int64_t failure;
    } cases[] = {
        {"tell", [] { return ks_sttell_s(nullptr); }, -1},
        // A seek that did not happen is not reported as done.
        {"seek", [] { return ks_stseek_s(nullptr, 0, 0); }, 1},
        {"getc", [] { return ks_stgetc_s(nullptr); }, -1},
        {"ungetc", [] { return ks_stungetc_s(nullptr, 'a'); }, -1},
        {"gets", [&] { return ks_stgets_s(buffer, 8, nullptr) != nullptr ? 1 : 0; }, 0},
        {"read", [&] { return ks_stread_s(buffer, 1, 8, nullptr); }, 0},
        {"putc", [] { return ks_stputc_s('a', nullptr); }, -1},
        {"puts", [] { return ks_stputs_s("a", nullptr); }, -1},
        {"write", [] { return ks_stwrite_s("a", 1, 1, nullptr); }, 0},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(c.run(), c.failure) << c.name;
        EXPECT_EQ(errno, EBADF) << c.name;
    }
    // These two stay out of the table because their 1 is the ordinary answer: no stream counts as
    // being at its end, and closing nothing succeeds.
    EXPECT_EQ(ks_steof_s(nullptr), 1);
    EXPECT_EQ(ks_stclose_s(nullptr), 1);
}

TEST(FileStream, ReadsTextWithWindowsLineEnds) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("script.txt");
    WriteBytes(path, "CREATE\r\nTABLE x\r\n;");
    Handle s(ks_stfile_s(nullptr, path.c_str(), "r"));
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(Lines(s.get(), 80), (std::vector<std::string>{"CREATE\n", "TABLE x\n", ";"}));

    EXPECT_EQ(ks_stseek_s(s.get(), 0, 0), 0);
    EXPECT_EQ(ks_steof_s(s.get()), 0);
    std::string all;
    for (int c = ks_stgetc_s(s.get()); c != -1; c = ks_stgetc_s(s.get())) {
        all += static_cast<char>(c);
    }
    EXPECT_EQ(all, "CREATE\nTABLE x\n;");
    EXPECT_EQ(ks_steof_s(s.get()), 1);

    // Positions are offsets in the file: "CREATE\r\n" takes 8 bytes, although only 7 characters of
    // it are delivered.
    EXPECT_EQ(ks_stseek_s(s.get(), 8, 0), 0);
    EXPECT_EQ(ks_sttell_s(s.get()), 8);
    EXPECT_EQ(ks_stgetc_s(s.get()), 'T');
    EXPECT_EQ(ks_stungetc_s(s.get(), 't'), 't');
    char bytes[8];
    // The block starts with the pushed-back character and drops the return, so eight characters
    // come out as "tABLE x\n". The semicolon is left, which is why the end is not reported yet.
    EXPECT_EQ(ks_stread_s(bytes, 1, 8, s.get()), 8u);
    EXPECT_EQ(std::string(bytes, 8), "tABLE x\n");
    EXPECT_EQ(ks_steof_s(s.get()), 0);
    EXPECT_EQ(ks_stread_s(bytes, 1, 8, s.get()), 1u);
    EXPECT_EQ(ks_steof_s(s.get()), 1);
}

TEST(FileStream, WritesThroughTheFileAccess) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("out.txt");
    {
        Handle s(ks_stfile_s(nullptr, path.c_str(), "wb"));
        ASSERT_NE(s.get(), nullptr);
        EXPECT_GE(ks_stputs_s("line\n", s.get()), 0);
        EXPECT_EQ(ks_stputc_s('#', s.get()), '#');
        EXPECT_EQ(ks_stwrite_s("1234", 2, 2, s.get()), 2u);
        // The position adds up 5 bytes of the line, 1 character and 2 items of 2 bytes.
        EXPECT_EQ(ks_sttell_s(s.get()), 10);
    }
    Handle s(ks_stfile_s(nullptr, path.c_str(), "rb"));
    EXPECT_EQ(Lines(s.get(), 80), (std::vector<std::string>{"line\n", "#1234"}));
}

TEST(FileStream, MissingFileLeavesNothingBehind) {
    ScopedTempDirectory dir;
    KSHEAP heap = ks_hpcreate(1024);
    errno = 0;
    EXPECT_EQ(ks_stfile_s(heap, dir.File("missing.sql").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ks_stfile_s(nullptr, dir.File("missing.sql").c_str(), "r"), nullptr);

    // Every block of the caller's heap is free again.
    int used = 0;
    // Walks the heap block by block: a header is followed by its size in bytes, and the next
    // header comes right behind them. Blocks without the free flag are counted, and the one marked
    // last ends the walk.
    for (auto* block = &heap->first;; block = reinterpret_cast<ks::heap::PELEMENT>(
                                          reinterpret_cast<char*>(block + 1) + block->size)) {
        used += (block->flags & ks::heap::kBlockFree) == 0 ? 1 : 0;
        if ((block->flags & ks::heap::kBlockLast) != 0) {
            break;
        }
    }
    EXPECT_EQ(used, 0);
    ks_hpdestroy(heap);

    // Nor is a stream of the file access left open: closing the only other
    // one empties its list.
    WriteBytes(dir.File("present.sql"), "x");
    KSHANDLE present = ks_stfile_s(nullptr, dir.File("present.sql").c_str(), "r");
    ASSERT_NE(present, nullptr);
    ks_stclose_s(present);
    // The data would still be active if one of the failed opens had left its stream in the list.
    EXPECT_FALSE(ks::stdio::ProcessDataActive());
}

}  // namespace
