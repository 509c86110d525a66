/*
 * Checks the stream functions on local files, comparing what they return with the bytes on disk,
 * which helpers read and write through the plain C library. Most tests write a file, open it
 * through the Stream wrapper and drain it by character, block or line, so that the three ways of
 * reading can be held against the same expected text. A table of calls checks how streams that are
 * not open get rejected. The record of open streams is shared by the whole process, and some tests
 * expect it to be gone, so a test must close what it opens.
 */
#include "lib/remote/ksstdio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::os::ScopedTempDirectory;

// Binary mode puts the bytes on disk exactly as given, line ends included, and the view's length
// lets NUL bytes through. A failed assertion leaves only this helper; the calling test goes on.
void WriteBytes(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);
}

// Uses EXPECT because the ASSERT macros cannot return from a function with a value; a file that
// does not open gives an empty string after the reported failure.
std::string ReadBytes(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    if (file != nullptr) {
        // The int keeps a byte of 0xFF apart from EOF, which a char could confuse.
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            bytes += static_cast<char>(c);
        }
        std::fclose(file);
    }
    return bytes;
}

// A stream of the module, closed at the end of the scope.
class Stream {
  public:
    // A failed open leaves a null pointer here, which the destructor skips; tests that need the
    // stream check get() themselves.
    Stream(const std::string& path, const char* mode) : file_(ks_fopen_s(path.c_str(), mode)) {}
    ~Stream() {
        if (file_ != nullptr) {
            ks_fclose_s(file_);
        }
    }
    // A copy would hold the same pointer and close the stream a second time.
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    std::FILE* get() const { return file_; }

  private:
    std::FILE* file_;
};

// Every line that ks_fgets_s gives with a buffer of `size` bytes.
std::vector<std::string> Lines(std::FILE* file, int size) {
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    // The size must be at least 2. With a size of 1 the call succeeds without reading anything,
    // and this loop would not end.
    while (ks_fgets_s(buffer.data(), size, file) != nullptr) {
        // The string is built up to the first NUL, so a line that holds a NUL byte is recorded
        // only up to it.
        lines.emplace_back(buffer.data());
    }
    return lines;
}

// Collects characters until -1, which stands for the end of the file and for a failed call alike;
// the caller's comparison of the text tells them apart.
std::string ByGetc(std::FILE* file) {
    std::string text;
    for (int c = ks_fgetc_s(file); c != -1; c = ks_fgetc_s(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

// Items of one byte make the returned count a number of bytes, so a short last block is kept
// whole; zero ends the loop.
std::string ByRead(std::FILE* file, std::size_t chunk) {
    std::string text;
    std::vector<char> buffer(chunk);
    for (std::size_t n; (n = ks_fread_s(buffer.data(), 1, chunk, file)) > 0;) {
        text.append(buffer.data(), n);
    }
    return text;
}

// One call on a stream, its result widened to 64 bits so that counts, offsets and status values
// fit the same table, next to the value it gives when the stream is rejected.
struct Call {
    const char* name;
    std::function<std::int64_t(std::FILE*)> run;
    std::int64_t failure;
};

std::vector<Call> EveryFunction() {
    // Static storage lets the lambdas use these without a capture and keeps them alive after the
    // table has been returned.
    static char buffer[64];
    static ks_fpos_t position;
    static fldata_t info;
    return {
        {"fclose", [](std::FILE* f) { return ks_fclose_s(f); }, 1},
        {"fread", [](std::FILE* f) { return ks_fread_s(buffer, 1, 8, f); }, 0},
        {"fwrite", [](std::FILE* f) { return ks_fwrite_s("abc", 1, 3, f); }, 0},
        {"fgets", [](std::FILE* f) { return ks_fgets_s(buffer, 8, f) != nullptr ? 1 : 0; }, 0},
        {"fputs", [](std::FILE* f) { return ks_fputs_s("abc", f); }, -1},
        {"fgetc", [](std::FILE* f) { return ks_fgetc_s(f); }, -1},
        {"fputc", [](std::FILE* f) { return ks_fputc_s('a', f); }, -1},
        {"ungetc", [](std::FILE* f) { return ks_ungetc_s('a', f); }, -1},
        {"ftell", [](std::FILE* f) { return ks_ftell_s(f); }, -1},
        {"fseek", [](std::FILE* f) { return ks_fseek_s(f, 0, SEEK_SET); }, -1},
        {"fgetpos", [](std::FILE* f) { return ks_fgetpos_s(f, &position); }, 1},
        {"feof", [](std::FILE* f) { return ks_feof_s(f); }, 0},
        {"ferror", [](std::FILE* f) { return ks_ferror_s(f); }, 0},
        {"fflush", [](std::FILE* f) { return ks_fflush_s(f); }, -1},
        {"fsetcp", [](std::FILE* f) { return ks_fsetcp_s("table.txt", f); }, 1},
        {"fldata", [](std::FILE* f) { return ks_fldata_s(f, buffer, &info); }, 1},
        {"fileno", [](std::FILE* f) { return ks_fileno_s(f); }, -1},
        {"fdelrec", [](std::FILE* f) { return ks_fdelrec_s(f); }, 1},
        {"flocate", [](std::FILE* f) { return ks_flocate_s(f, "k", 1, 0); }, -1},
        {"fprintf", [](std::FILE* f) { return ks_fprintf_s(f, "%d", 42); }, -1},
        {"clearerr",
         [](std::FILE* f) {
             // This call returns nothing, so the fixed 0 always matches and the errno check alone
             // shows the rejection.
             ks_clearerr_s(f);
             return 0;
         },
         0},
    };
}

// Runs the whole table on one pointer. Clearing errno before each call matters, because an EBADF
// left by the call before would let the next one pass unnoticed.
void ExpectRejected(std::FILE* value, const char* what) {
    for (const Call& call : EveryFunction()) {
        errno = 0;
        EXPECT_EQ(call.run(value), call.failure) << call.name << " on " << what;
        EXPECT_EQ(errno, EBADF) << call.name << " on " << what;
    }
}

TEST(Stdio, UnknownStreamGivesEbadfAndTheFailureValue) {
    ScopedTempDirectory dir;
    // The address of an int was never handed out by an open, so the functions have to recognise it
    // by its value; there is no FILE behind it to look into.
    int not_a_stream = 0;
    auto* foreign = reinterpret_cast<std::FILE*>(&not_a_stream);
    ExpectRejected(foreign, "a value without any stream open");

    // The same with the list in place, and for a stream already closed.
    Stream open(dir.File("open.txt"), "w");
    ASSERT_NE(open.get(), nullptr);
    std::FILE* closed = ks_fopen_s(dir.File("closed.txt").c_str(), "w");
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(ks_fclose_s(closed), 0);
    ExpectRejected(foreign, "a value never returned");
    // No stream may be opened between the close and this check, since a new one could be given the
    // same address and would then be accepted.
    ExpectRejected(closed, "a closed stream");
    // Nothing of that reached the open stream.
    EXPECT_EQ(ks_ftell_s(open.get()), 0);
}

TEST(Stdio, WritesAndReadsBackLocally) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("data.bin");
    {
        // The inner scope closes the stream before the file is read back, so that buffered output
        // is on disk by then.
        Stream out(path, "wb");
        ASSERT_NE(out.get(), nullptr);
        EXPECT_GE(ks_fputs_s("line one\n", out.get()), 0);
        EXPECT_EQ(ks_fputc_s('X', out.get()), 'X');
        // The result counts items, five of two bytes, and not the ten bytes.
        EXPECT_EQ(ks_fwrite_s("0123456789", 2, 5, out.get()), 5u);
        EXPECT_EQ(ks_fprintf_s(out.get(), "|%d-%s|\n", 42, "end"), 9);
        // The four writes add up: 9 for the line, 1 for X, 10 for the digits and 9 for "|42-end|"
        // with its line feed, which is 29.
        EXPECT_EQ(ks_ftell_s(out.get()), 9 + 1 + 10 + 9);
        EXPECT_EQ(ks_fflush_s(out.get()), 0);
        EXPECT_EQ(ks_ferror_s(out.get()), 0);
    }
    ASSERT_EQ(ReadBytes(path), "line one\nX0123456789|42-end|\n");

    Stream in(path, "rb");
    ASSERT_NE(in.get(), nullptr);
    char line[32];
    ASSERT_EQ(ks_fgets_s(line, sizeof line, in.get()), line);
    EXPECT_STREQ(line, "line one\n");
    EXPECT_EQ(ks_fgetc_s(in.get()), 'X');
    // The character pushed back differs from the one read, so getting Y shows that it comes from
    // the push-back and not from the file. Reading it brings the position back to 10, just behind
    // the X.
    EXPECT_EQ(ks_ungetc_s('Y', in.get()), 'Y');
    EXPECT_EQ(ks_fgetc_s(in.get()), 'Y');

    ks_fpos_t position;
    ASSERT_EQ(ks_fgetpos_s(in.get(), &position), 0);
    EXPECT_EQ(position.count, 8);
    std::int64_t offset;
    // The offset lies in the first eight bytes of the elements; copying them avoids any demand on
    // type or alignment.
    std::memcpy(&offset, position.elements, sizeof offset);
    EXPECT_EQ(offset, 10);
    EXPECT_EQ(ks_ftell_s(in.get()), 10);

    char digits[10];
    EXPECT_EQ(ks_fread_s(digits, 5, 2, in.get()), 2u);
    EXPECT_EQ(std::string(digits, 10), "0123456789");
    // Four back from the end at 29 is offset 25, the n of "end".
    EXPECT_EQ(ks_fseek_s(in.get(), -4, SEEK_END), 0);
    // Ten bytes are asked for with four left, and this short read is what sets the end-of-file
    // state that is checked and cleared next.
    EXPECT_EQ(ks_fread_s(digits, 1, 10, in.get()), 4u);
    EXPECT_EQ(std::string(digits, 4), "nd|\n");
    EXPECT_NE(ks_feof_s(in.get()), 0);
    ks_clearerr_s(in.get());
    EXPECT_EQ(ks_feof_s(in.get()), 0);
    EXPECT_EQ(ks_fseek_s(in.get(), 2, SEEK_SET), 0);
    EXPECT_EQ(ks_fgetc_s(in.get()), 'n');
}

TEST(Stdio, PutsWritesLongTextWholeAndEmptyTextNotAtAll) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("long.txt");
    std::string text;
    // Numbers in rising order make a lost or repeated piece visible in the comparison, which a run
    // of one character would hide.
    for (int i = 0; text.size() < 1000; ++i) {
        text += std::to_string(i) + ' ';
    }
    {
        Stream out(path, "wb");
        ASSERT_NE(out.get(), nullptr);
        // Empty text counts as success with the value 1. Calls before and after the long text make
        // sure that neither adds a byte.
        EXPECT_EQ(ks_fputs_s("", out.get()), 1);
        EXPECT_GE(ks_fputs_s(text.c_str(), out.get()), 0);
        EXPECT_EQ(ks_fputs_s("", out.get()), 1);
    }
    EXPECT_EQ(ReadBytes(path), text);
}

// Lines as a file written on Windows holds them, with the odd lone return.
const char kWindowsText[] = "one\r\ntwo\r\r\nthree\rfour\r\n\r\nend\r";
// Only the one return directly before a line feed goes: "two\r\r\n" keeps its first return, and
// the returns inside "three\rfour" and at the very end stay.
const char kFoldedText[] = "one\ntwo\r\nthree\rfour\n\nend\r";

TEST(Stdio, TextModeReadsDropTheReturnBeforeALineFeed) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("windows.txt");
    WriteBytes(path, kWindowsText);

    struct Case {
        const char* mode;
        const char* expected;
    } cases[] = {{"r", kFoldedText}, {"rt", kFoldedText}, {"rb", kWindowsText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        {
            Stream in(path, c.mode);
            ASSERT_NE(in.get(), nullptr);
            EXPECT_EQ(ByGetc(in.get()), c.expected);
        }
        // Small blocks let a return and its line feed fall into different reads. The first four
        // bytes of the file are "one\r", for example, so the line feed comes right after a
        // boundary of 4.
        for (std::size_t chunk : {1, 2, 3, 4, 7, 100}) {
            Stream in(path, c.mode);
            EXPECT_EQ(ByRead(in.get(), chunk), c.expected) << "chunks of " << chunk;
        }
        // The sizes start at 2, the smallest that holds a character besides the terminator; 80
        // takes any of the lines whole.
        for (int size : {2, 3, 4, 5, 6, 80}) {
            Stream in(path, c.mode);
            std::string joined;
            for (const std::string& line : Lines(in.get(), size)) {
                EXPECT_LT(line.size(), static_cast<std::size_t>(size));
                joined += line;
            }
            EXPECT_EQ(joined, c.expected) << "buffer of " << size;
        }
    }

    Stream in(path, "r");
    EXPECT_EQ(Lines(in.get(), 80),
              (std::vector<std::string>{"one\n", "two\r\n", "three\rfour\n", "\n", "end\r"}));
}

TEST(Stdio, TextModeSplitsALineEndAcrossSmallBuffers) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("short.txt");
    WriteBytes(path, "ab\r\ncd\r\n");
    // With a size of 3 there is room for "ab" only, and the line end follows alone as "\n",
    // without its return. A size of 4 already takes "ab\n", so the dropped return must not use up
    // room: the raw line with its terminator would need 5.
    struct Case {
        int size;
        std::vector<std::string> lines;
    } cases[] = {
        {3, {"ab", "\n", "cd", "\n"}},
        {4, {"ab\n", "cd\n"}},
        {5, {"ab\n", "cd\n"}},
    };
    for (const Case& c : cases) {
        Stream in(path, "r");
        EXPECT_EQ(Lines(in.get(), c.size), c.lines) << "buffer of " << c.size;
    }
}

// A buffer of one byte holds the terminator alone: nothing is read, and the
// byte in front of the buffer is neither looked at nor written.
TEST(Stdio, TextModeReadsNothingIntoABufferOfOneByte) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("one-byte.txt");
    WriteBytes(path, "\nab\n");
    Stream in(path, "r");
    char area[3] = {'\r', '#', '#'};
    ASSERT_EQ(ks_fgets_s(area + 1, 1, in.get()), area + 1);
    EXPECT_EQ(area[0], '\r');
    EXPECT_EQ(area[1], '\0');
    // The line feed is still there to be read, so the call before consumed nothing.
    EXPECT_EQ(ks_fgetc_s(in.get()), '\n');
}

TEST(Stdio, TextModeKeepsLinesWithNulBytesAndTheLinesAfterThem) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("zero-bytes.txt");
    // A return in front of a NUL byte ends no line; the empty line after
    // must stay.
    WriteBytes(path, std::string_view("a\r\0b\n\nc\r\n", 9));
    Stream in(path, "r");
    // The first line was read up to its line feed, but Lines records it only to the NUL, which
    // leaves "a\r". The return before the line feed in the last line is dropped as usual.
    EXPECT_EQ(Lines(in.get(), 80), (std::vector<std::string>{"a\r", "\n", "c\n"}));
}

TEST(Stdio, TextModePositionsAreFileOffsets) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("positions.txt");
    WriteBytes(path, "one\r\ntwo\r\nthree\r\n");
    Stream in(path, "r");
    char line[16];
    ASSERT_NE(ks_fgets_s(line, sizeof line, in.get()), nullptr);
    const std::int64_t second = ks_ftell_s(in.get());
    // Four characters were delivered, yet the position is 5, since the dropped return still counts
    // in the file. That is what makes the value usable for the seek below.
    EXPECT_EQ(second, 5);
    ASSERT_NE(ks_fgets_s(line, sizeof line, in.get()), nullptr);
    EXPECT_STREQ(line, "two\n");
    EXPECT_EQ(ks_ftell_s(in.get()), 10);
    EXPECT_EQ(ks_fgetc_s(in.get()), 't');

    ASSERT_EQ(ks_fseek_s(in.get(), second, SEEK_SET), 0);
    ASSERT_NE(ks_fgets_s(line, sizeof line, in.get()), nullptr);
    EXPECT_STREQ(line, "two\n");
}

TEST(Stdio, TextWrittenInTextModeReadsBackTheSame) {
    ScopedTempDirectory dir;
    const std::string path = dir.File("roundtrip.txt");
    {
        Stream out(path, "w");
        ASSERT_GE(ks_fputs_s("first\nsecond\n", out.get()), 0);
        // The count covers the five letters and the line feed.
        ASSERT_EQ(ks_fprintf_s(out.get(), "%s\n", "third"), 6);
    }
    Stream in(path, "r");
    EXPECT_EQ(Lines(in.get(), 64), (std::vector<std::string>{"first\n", "second\n", "third\n"}));
}

TEST(Stdio, ACodeTableTranslatesLinesReadAndTextWritten) {
    ScopedTempDirectory dir;
    // A pair maps the first code to the second when writing and back when reading: A (65) is
    // stored as a (97), and a is read as A. Codes that are not in the table, such as C, pass
    // unchanged.
    const std::string& table = ks::test::ProcessScratchFile("letters.tab", "65:97 66:98\n");
    const std::string path = dir.File("translated.txt");
    // A long text whose first 255-byte piece ends in blanks: they stay.
    const std::string text = std::string(250, 'A') + std::string(10, ' ') + "BC\n";
    {
        Stream out(path, "wb");
        // A value put in beforehand shows that a successful call sets errno to 0 and does not
        // merely leave it alone.
        errno = EDOM;
        EXPECT_EQ(ks_fsetcp_s(table.c_str(), out.get()), 0);
        EXPECT_EQ(errno, 0);
        EXPECT_GE(ks_fputs_s(text.c_str(), out.get()), 0);
        // Single characters are not translated, so this A reaches the file as it is, while the A's
        // of the text become a.
        EXPECT_EQ(ks_fputc_s('A', out.get()), 'A');
    }
    EXPECT_EQ(ReadBytes(path), std::string(250, 'a') + std::string(10, ' ') + "bC\nA");

    Stream in(path, "r");
    ASSERT_EQ(ks_fsetcp_s(table.c_str(), in.get()), 0);
    std::vector<std::string> lines = Lines(in.get(), 256);
    // A size of 256 takes 255 characters: 250 letters and five of the ten blanks. The other five
    // start the next piece, and the last line is the character written on its own.
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(250, 'A') + "     ", "     BC\n", "A"}));

    errno = 0;
    EXPECT_EQ(ks_fsetcp_s(dir.File("missing.tab").c_str(), in.get()), 1);
    EXPECT_EQ(errno, ENOENT);
    // The table set before stays in force.
    ASSERT_EQ(ks_fseek_s(in.get(), 0, SEEK_SET), 0);
    // Reading again from the start gives the same lines, so the failed call did not remove or
    // replace the table.
    EXPECT_EQ(Lines(in.get(), 256), lines);
}

// These streams were not opened through the module, yet the calls accept them and do not answer
// EBADF; only setting a code table is refused.
TEST(Stdio, StandardStreamsPassThrough) {
    EXPECT_EQ(ks_fileno_s(stdout), 1);
    EXPECT_EQ(ks_fileno_s(stderr), 2);
    EXPECT_EQ(ks_fflush_s(stdout), 0);
    EXPECT_EQ(ks_ferror_s(stdout), 0);
    EXPECT_EQ(ks_fprintf_s(stdout, "%s", ""), 0);
    EXPECT_EQ(ks_fsetcp_s("table.txt", stdout), 1);
}

TEST(Stdio, LocalStreamsAnswerTheUnsupportedCallsAsDocumented) {
    ScopedTempDirectory dir;
    Stream file(dir.File("plain.txt"), "w");
    ASSERT_NE(file.get(), nullptr);
    // A local stream opened by the module answers with this fixed value and not with a descriptor
    // of the system.
    EXPECT_EQ(ks_fileno_s(file.get()), 99);

    errno = 0;
    EXPECT_EQ(ks_fdelrec_s(file.get()), 1);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(ks_flocate_s(file.get(), "key", 3, 0), -1);
    EXPECT_EQ(errno, EBADF);

    char name[512] = "untouched";
    fldata_t info{};
    // The marker in errno and the text in name show that this call fails without touching either
    // of them, unlike the two calls above, which set errno.
    errno = EDOM;
    EXPECT_EQ(ks_fldata_s(file.get(), name, &info), 1);
    EXPECT_EQ(errno, EDOM);
    EXPECT_STREQ(name, "untouched");
}

TEST(Stdio, ProcessDataLiveFromTheFirstOpenToTheLastClose) {
    ScopedTempDirectory dir;
    // This holds only if the tests that ran before in this process closed their streams.
    ASSERT_FALSE(ks::stdio::ProcessDataActive());

    // A failed open leaves no record behind, not even the process data.
    errno = 0;
    EXPECT_EQ(ks_fopen_s(dir.File("missing.txt").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ks::stdio::ProcessDataActive());

    std::FILE* first = ks_fopen_s(dir.File("a.txt").c_str(), "w");
    std::FILE* second = ks_fopen_s(dir.File("b.txt").c_str(), "w");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(ks::stdio::ProcessDataActive());
    EXPECT_EQ(ks_fclose_s(first), 0);
    // One stream is still open, so the shared data must outlive the first close; the second close
    // takes it away.
    EXPECT_TRUE(ks::stdio::ProcessDataActive());
    EXPECT_EQ(ks_fclose_s(second), 0);
    EXPECT_FALSE(ks::stdio::ProcessDataActive());

    // Opening once more shows that the shared data can be built up again after it was taken down.
    std::FILE* again = ks_fopen_s(dir.File("a.txt").c_str(), "r");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(ks::stdio::ProcessDataActive());
    EXPECT_EQ(ks_fclose_s(again), 0);
    EXPECT_FALSE(ks::stdio::ProcessDataActive());
}

TEST(Stdio, ThreadsOpenAndCloseTheirOwnStreamsTogether) {
    ScopedTempDirectory dir;
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    // Each thread counts in its own element and the vector keeps its size, so no lock is needed;
    // the values are read after the joins.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is copied because the loop goes on changing it; what is captured by reference
        // lives until the threads are joined.
        threads.emplace_back([&, t] {
            const std::string path = dir.File("thread" + std::to_string(t) + ".txt");
            for (int round = 0; round < kRounds; ++round) {
                // The text differs for each thread and round, thread 2 in round 7 writing 2007, so
                // a line from another thread's file or from an earlier round is noticed.
                const std::string text = std::to_string(t * 1000 + round) + "\n";
                std::FILE* out = ks_fopen_s(path.c_str(), "w");
                if (out == nullptr || ks_fputs_s(text.c_str(), out) < 0 || ks_fclose_s(out) != 0) {
                    ++failures[t];
                    continue;
                }
                std::FILE* in = ks_fopen_s(path.c_str(), "r");
                char line[32] = "";
                if (in == nullptr || ks_fgets_s(line, sizeof line, in) == nullptr || text != line ||
                    ks_fclose_s(in) != 0) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    // Opens and closes overlapped across the threads, and the shared data is gone only if they
    // were counted without a loss.
    EXPECT_FALSE(ks::stdio::ProcessDataActive());
}

}  // namespace
