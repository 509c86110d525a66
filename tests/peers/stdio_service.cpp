// The "StdIO" service: the remote stdio requests on files below the
// server's root, one request per code byte. File handles are numbers as
// text, "0" for a file that did not open. A client that opens another
// stream on a pooled connection names the service again; its name then
// arrives where a code byte is expected.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/wire/wire_io.h"
#include "tests/peers/service.h"

namespace ks::peers {

namespace {

// Answers file requests from a peer by running the matching C library calls on files it opened.
// Serve loops over code bytes, Answer receives the fields of one request and fills one reply, and
// the reply is sent before the next code is read. Open files live in a table under their handle
// text, which most requests look up through ReceiveFile. The C errno is shared state: it is
// cleared before each request, set by the calls or by the handle lookup, and copied into the
// reply.
constexpr const char* kName = "StdIO";
// Largest request a write or a line read may carry.
constexpr std::int32_t kRequestMax = 1 << 20;
// What an oversized reply adds to the count asked for.
constexpr std::int32_t kOversize = 3;
// Byte count of a faulty position reply, where a normal one has 8.
constexpr std::int32_t kOversizedPosition = 200;

// The values are the bytes on the wire, so renumbering one breaks clients. 'S' is 83 and collides
// with no other code.
enum Code : int {
    kOpen = 1,
    kClose = 2,
    kRead = 3,
    kWrite = 4,
    kGets = 5,
    kPuts = 6,
    kSetCodePage = 7,
    kEof = 9,
    kError = 10,
    kFlush = 11,
    kGetc = 12,
    kGetPos = 13,
    kFileData = 14,
    kTell = 18,
    kSeek = 19,
    kUngetc = 20,
    kClearError = 99,
    kServiceName = 'S',  // the first byte of "StdIO" sent again
};

// Lets unique_ptr close the stream when its table entry is erased or the table is destroyed.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class StdIOService : public Service {
  public:
    std::string_view name() const override { return kName; }

    // Returns false once the code byte is negative, the repeated name is wrong, Answer refuses, or
    // the session or the send fails.
    bool Serve(Session& session) override {
        for (;;) {
            const int code = session.ReceiveCode();
            if (code < 0) {
                return false;
            }
            if (code == kServiceName) {
                // The 'S' was already consumed as the code, so only "tdIO" is left to compare.
                if (session.ReceiveString() != std::string(kName).substr(1)) {
                    return false;
                }
                continue;
            }
            Reply reply;
            // Library calls do not reset errno to zero on success, so an earlier request's error
            // would otherwise show up in this reply.
            errno = 0;
            // Answer does not check its individual receives; a failed one is caught here by ok(),
            // before anything is sent.
            if (!Answer(session, code, reply) || !session.ok() ||
                !session.Send(reply, kName, code)) {
                return false;
            }
        }
    }

  private:
    // The table keeps ownership; the pointer is valid only until the handle is closed.
    std::FILE* Find(const std::string& handle) const {
        const auto found = files_.find(handle);
        return found != files_.end() ? found->second.get() : nullptr;
    }

    // The file of the request's handle field; null (with EBADF) when unknown.
    std::FILE* ReceiveFile(Session& session) {
        std::FILE* file = Find(session.ReceiveString());
        if (file == nullptr) {
            errno = EBADF;
        }
        return file;
    }

    // The result is evaluated before the call, so errno already reflects the file operation passed
    // as the argument.
    static Reply& Result(Reply& reply, std::int64_t result) {
        return reply.Long(result).Long(ks::wire::PublicErrno(errno));
    }

    std::string Open(Session& session, const std::string& path, const std::string& mode) {
        // A plain substring test: a name such as "a..b" is refused too.
        if (path.find("..") != std::string::npos) {
            errno = EACCES;
            return "0";
        }
        std::FILE* file = std::fopen((session.root() / path).string().c_str(), mode.c_str());
        if (file == nullptr) {
            return "0";
        }
        // Counting starts at "1", which keeps "0" free to mean failure, and a closed handle's
        // number is not handed out again.
        const std::string handle = std::to_string(++last_handle_);
        files_[handle].reset(file);
        return handle;
    }

    // False ends the session, while a failed file operation is still a true with an error in the
    // reply. Fields must be received in exactly this order for each code, or the next code byte is
    // read from the wrong place.
    bool Answer(Session& session, int code, Reply& reply) {
        const bool oversized = session.FaultFor(kName, code) == Fault::kOversizedCount;
        switch (code) {
            case kOpen: {
                const std::string path = session.ReceiveString();
                const std::string mode = session.ReceiveString();
                const std::string handle = Open(session, path, mode);
                reply.String(handle).Long(ks::wire::PublicErrno(errno));
                return true;
            }
            case kClose: {
                const std::string handle = session.ReceiveString();
                const bool known = files_.erase(handle) == 1;
                // Set after the erase, because closing the stream may change errno itself.
                errno = known ? 0 : EBADF;
                Result(reply, known ? 0 : -1);
                return true;
            }
            case kRead: {
                const std::int32_t size = session.ReceiveLong();
                const std::int32_t count = session.ReceiveLong();
                std::FILE* file = ReceiveFile(session);
                // Widened to 64 bits first: 65536 * 65536 would not fit in 32. All three fields
                // are already consumed, so the session can go on with an empty result.
                if (size <= 0 || count <= 0 || std::int64_t{size} * count > kRequestMax) {
                    Result(reply, 0);
                    return true;
                }
                std::string bytes(static_cast<std::size_t>(size) * count, '\0');
                std::size_t read = file ? std::fread(bytes.data(), size, count, file) : 0;
                if (oversized) {
                    // With size 4 and count 10 the reply claims 13 items and carries 52 bytes, the
                    // last 12 of them '!'.
                    read = static_cast<std::size_t>(count + kOversize);
                    bytes.resize(read * size, '!');
                }
                // fread counts whole items only: 10 bytes left at size 4 give 2 items, and 8 bytes
                // are sent.
                Result(reply, static_cast<std::int64_t>(read))
                    .Raw(std::string_view(bytes).substr(0, read * size));
                return true;
            }
            case kWrite: {
                const std::int32_t size = session.ReceiveLong();
                const std::int32_t count = session.ReceiveLong();
                // Unlike an oversized read this ends the session, since the data that follows has
                // not been received. Zero is allowed.
                if (size < 0 || count < 0 || std::int64_t{size} * count > kRequestMax) {
                    return false;
                }
                const std::string bytes =
                    session.ReceiveRaw(static_cast<std::size_t>(size) * count);
                std::FILE* file = ReceiveFile(session);
                Result(reply, file ? std::fwrite(bytes.data(), size, count, file) : 0);
                return true;
            }
            case kGets: {
                const std::int32_t size = session.ReceiveLong();
                std::FILE* file = ReceiveFile(session);
                // The clamp keeps a zero or negative size from giving an unusable buffer. fgets
                // stores at most one character less than the size, so 80 yields up to 79.
                std::vector<char> line(static_cast<std::size_t>(std::clamp(size, 1, kRequestMax)));
                if (file == nullptr ||
                    std::fgets(line.data(), static_cast<int>(line.size()), file) == nullptr) {
                    Result(reply, 0);
                    return true;
                }
                std::string text = line.data();
                if (oversized) {
                    text.append(static_cast<std::size_t>(size) + kOversize, '!');
                }
                // The length is one more than the text: "ab\n" is announced as 4. End of file and
                // errors above send no length or text at all.
                Result(reply, 1).Long(static_cast<std::int64_t>(text.size()) + 1).String(text);
                return true;
            }
            case kPuts: {
                // The number is unused but must be consumed to reach the text.
                session.ReceiveLong();
                const std::string text = session.ReceiveString();
                std::FILE* file = ReceiveFile(session);
                Result(reply, file ? std::fputs(text.c_str(), file) : -1);
                return true;
            }
            // The code page is read and ignored; only the handle decides between 0 and 1.
            case kSetCodePage:
                session.ReceiveString();
                Result(reply, ReceiveFile(session) ? 0 : 1);
                return true;
            case kEof:
            case kError:
            case kFlush:
            case kGetc:
            case kTell: {
                std::FILE* file = ReceiveFile(session);
                Result(reply, file ? OnFile(code, file) : -1);
                return true;
            }
            case kGetPos: {
                std::FILE* file = ReceiveFile(session);
                if (file == nullptr) {
                    Result(reply, -1);
                    return true;
                }
                const std::int32_t count = oversized ? kOversizedPosition : 8;
                std::string image(static_cast<std::size_t>(count), '\0');
                const long position = std::ftell(file);
                for (int i = 0; i < 8; ++i) {
                    // Lowest byte first: position 258 becomes 2, 1 and then zeros. Bytes past the
                    // eighth stay zero in an oversized image.
                    image[i] = static_cast<char>(static_cast<unsigned long>(position) >> (8 * i));
                }
                Result(reply, 0).Long(count).Raw(image);
                return true;
            }
            case kFileData:
                ReceiveFile(session);
                // Replaces the EBADF of an unknown handle, so the answer is the same for every
                // handle.
                errno = EINVAL;
                Result(reply, -1);
                return true;
            case kSeek: {
                std::FILE* file = ReceiveFile(session);
                // Received even when the file is unknown, to keep the stream in step.
                const std::int32_t offset = session.ReceiveLong();
                const std::int32_t origin = session.ReceiveLong();
                const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
                Result(reply, file ? std::fseek(file, offset, whence) : -1);
                return true;
            }
            case kUngetc: {
                const std::int32_t character = session.ReceiveLong();
                std::FILE* file = ReceiveFile(session);
                Result(reply, file ? std::ungetc(character, file) : -1);
                return true;
            }
            case kClearError:
                if (std::FILE* file = ReceiveFile(session)) {
                    std::clearerr(file);
                }
                // This reply has no result field, only the error number.
                reply.Long(ks::wire::PublicErrno(errno));
                return true;
            default:
                return false;
        }
    }

    // Expects one of the five codes Answer groups together; the default branch therefore serves
    // kTell.
    static long OnFile(int code, std::FILE* file) {
        switch (code) {
            case kEof:
                return std::feof(file);
            case kError:
                return std::ferror(file);
            case kFlush:
                return std::fflush(file);
            case kGetc:
                return std::fgetc(file);
            default:
                return std::ftell(file);
        }
    }

    // Owns the open streams; whatever the client leaves open is closed with the service.
    std::map<std::string, std::unique_ptr<std::FILE, FileCloser>> files_;
    int last_handle_ = 0;
};

}  // namespace

std::unique_ptr<Service> MakeStdIOService() {
    return std::make_unique<StdIOService>();
}

}  // namespace ks::peers
