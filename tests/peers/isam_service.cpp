// The ISAM services ("C-ISAM", "D-ISAM", "mbp-1K", "mbp-4K"): the remote
// ISAM protocol carried out by the stand-in C-ISAM library on files below
// the server's root, and the handler-information request (99) answered by a
// long, 1 for "C-ISAM". The server's handle of a file is the library's
// descriptor as text. Every reply begins with the six status longs; the
// fields after a result follow only when it is 0.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "lib/base/platform/cisam.h"
#include "lib/base/platform/process/process.h"
#include "standins/isam/isam_bound.h"
#include "tests/peers/service.h"

namespace ks::peers {

namespace {

using KeyDesc = cisam::disam_keydesc;  // the served library's key description

constexpr int kHandlerInfo = 99;
// SendKeyDesc sends exactly this many parts whatever k_nparts says, so the library's k_part array
// must hold at least 8 entries.
constexpr std::int32_t kWireParts = 8;
// Longest record a client may announce. ReceiveRecord checks the length against it before reading
// the bytes, so a wild length ends the connection instead of asking for a huge buffer.
constexpr std::int32_t kRecordMax = 32767;
// Bounds the part loop in ReceiveKeyDesc. It may exceed KeyDesc::kParts because surplus parts are
// read and dropped.
constexpr std::int32_t kPartCountMax = 1000;
// What an oversized reply adds to a record read.
constexpr std::size_t kOversize = 3;

// The request codes as they arrive from the client. The values follow from the position, kAddIndex
// 1 up to kWrite 19, so a new entry in the middle would renumber all that come after it.
enum Code : int {
    kAddIndex = 1,
    kBuild,
    kClose,
    kDelCurr,
    kDelete,
    kDelRec,
    kErase,
    kFlush,
    kIndexInfo,
    kLock,
    kOpen,
    kRead,
    kRelease,
    kRewCurr,
    kRewRec,
    kRewrite,
    kStart,
    kUnlock,
    kWrite,
};

// The served library, loaded from beside the program on first use; its
// status variables belong to every connection, so a call and the reading
// of its status hold `lock`.
struct ServedLibrary {
    std::mutex lock;
    isam::BoundLibrary isam;
    // Stays false when the library could not be loaded; Run then answers with the default Outcome
    // and touches none of the library's pointers.
    bool bound = false;
};

ServedLibrary& Library() {
    static ServedLibrary served;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string program = os::ProgramFileName();
        // Keeps the directory with its final separator: "/opt/t/server" becomes "/opt/t/". Without
        // a separator, npos + 1 wraps to 0 and the whole name is erased, which leaves the bare
        // library file name.
        program.erase(program.find_last_of("/\\") + 1);
        served.bound = served.isam.Bind(program + KS_ISAM_SERVER_FILE);
    });
    return served;
}

// A path below the root: neither absolute nor climbing out of it.
bool InsideRoot(const std::string& path) {
    // Both kinds of slash are refused at the front, and a colon anywhere, which covers drive
    // letters such as "C:x" on every platform.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos) {
        return false;
    }
    // Any two dots in a row are refused, so a harmless name such as "a..b" is turned down as well.
    return path.find("..") == std::string::npos;
}

// Turns each request into one call on the shared library. The descriptors a client may use are
// those in files_, which Opened fills and kClose empties; a handle opened through another instance
// is therefore treated as not open.
class IsamService : public Service {
  public:
    explicit IsamService(std::string_view name) : name_(name) {}
    // Closes what the client left open, since the library and its descriptors outlive the
    // connection. Files already closed have left files_, so none is closed twice, and when no open
    // succeeded the loop makes no call on a library that may not be bound.
    ~IsamService() override {
        ServedLibrary& served = Library();
        std::lock_guard hold(served.lock);
        for (const auto& [fd, maxreclen] : files_) {
            served.isam.isclose(fd);
        }
    }
    std::string_view name() const override { return name_; }

    // Answers requests until something fails. True is returned only after the handler-information
    // reply has been sent; that request ends the service, while the ISAM requests keep the loop
    // going.
    bool Serve(Session& session) override {
        for (;;) {
            const int code = session.ReceiveCode();
            if (code < 0) {
                return false;
            }
            Reply reply;
            if (code == kHandlerInfo) {
                reply.Long(name_ == "C-ISAM" ? 1 : 0);
                return session.ok() && session.Send(reply, name_, code);
            }
            if (!Answer(session, code, reply) || !session.ok() ||
                !session.Send(reply, name_, code)) {
                return false;
            }
        }
    }

  private:
    // The result of a call, with the status as the library left it.
    struct Outcome {
        // The defaults are themselves an answer: a failed call on a file that is not open. Clients
        // get them when the library is not bound and when the handle is not one of theirs.
        int result = -1;
        std::int32_t iserrno = cisam::kNotOpen;
        std::int32_t iserrio = 0;
        std::int32_t isrecnum = 0;
        std::int32_t isreclen = 0;
        char stat[4] = {'9', '0', '0', '0'};
    };

    // Runs `call` on the library with its `isreclen` set first (when given).
    template <typename Call>
    static Outcome Run(Call call, int reclen = -1) {
        // Takes the lock itself, and std::mutex is not recursive, so `call` must not use Run
        // again. Opened makes its second call only after the first Run has returned.
        ServedLibrary& served = Library();
        Outcome out;
        std::lock_guard hold(served.lock);
        if (!served.bound) {
            return out;
        }
        isam::BoundLibrary& isam = served.isam;
        // Requests that carry no length leave the default -1 and the variable untouched; 0 is a
        // length and is stored.
        if (reclen >= 0) {
            *isam.isreclen = reclen;
        }
        // The call must come before the copies below, which take its status out of the shared
        // variables while the lock is still held.
        out.result = call(isam);
        out.iserrno = *isam.iserrno;
        out.iserrio = *isam.iserrio;
        out.isrecnum = *isam.isrecnum;
        out.isreclen = *isam.isreclen;
        const char* stats[4] = {isam.isstat1, isam.isstat2, isam.isstat3, isam.isstat4};
        std::transform(stats, stats + 4, out.stat, [](const char* s) { return *s; });
        return out;
    }

    // Writes the six longs that begin a reply and returns the reply, so the caller can append the
    // result. Going through unsigned char keeps a status byte above 127 from being sent as a
    // negative number.
    static Reply& Status(Reply& reply, const Outcome& out) {
        reply.Long(out.iserrno).Long(out.iserrio);
        for (char stat : out.stat) {
            reply.Long(static_cast<unsigned char>(stat));
        }
        return reply;
    }

    // Reads the flags, the number of parts, a separate count of the parts that follow, three longs
    // for each of them, and the key length. False means that the count was out of range or the
    // stream failed.
    static bool ReceiveKeyDesc(Session& session, KeyDesc& key) {
        key.k_flags = static_cast<std::int16_t>(session.ReceiveLong());
        key.k_nparts = static_cast<std::int16_t>(session.ReceiveLong());
        const std::int32_t count = session.ReceiveLong();
        if (count < 0 || count > kPartCountMax) {
            return false;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            cisam::keypart part;
            part.kp_start = static_cast<std::int16_t>(session.ReceiveLong());
            part.kp_leng = static_cast<std::int16_t>(session.ReceiveLong());
            part.kp_type = static_cast<std::int16_t>(session.ReceiveLong());
            // Parts beyond the array are still read, or the key length and the fields after it
            // would be taken from the wrong place in the stream.
            if (i < KeyDesc::kParts) {
                key.k_part[i] = part;
            }
        }
        key.k_len = static_cast<std::int16_t>(session.ReceiveLong());
        return session.ok();
    }

    // The size is fixed: 3 longs, 8 parts of 3 longs and the key length, 28 in all. The caller
    // passes a key that started zeroed, so parts the library does not fill go out as zeros.
    static void SendKeyDesc(Reply& reply, const KeyDesc& key) {
        reply.Long(key.k_flags).Long(key.k_nparts).Long(kWireParts);
        for (int i = 0; i < kWireParts; ++i) {
            reply.Long(key.k_part[i].kp_start)
                .Long(key.k_part[i].kp_leng)
                .Long(key.k_part[i].kp_type);
        }
        reply.Long(key.k_len);
    }

    // A RECORD into a buffer of at least the file's record length.
    bool ReceiveRecord(Session& session, int fd, std::vector<char>& record) {
        const std::int32_t length = session.ReceiveLong();
        if (!session.ok() || length < 0 || length > kRecordMax) {
            return false;
        }
        const std::string bytes = session.ReceiveRaw(static_cast<std::size_t>(length));
        // The library may write a full record into this buffer, so it is never shorter than the
        // file's maximum. If 10 bytes arrive for a file of 80, the buffer gets 80 with 70 NULs at
        // the end. An unknown descriptor adds nothing, as its maximum is 0.
        record.assign(std::max<std::size_t>(bytes.size(), MaxRecLen(fd)), '\0');
        std::copy(bytes.begin(), bytes.end(), record.begin());
        return session.ok();
    }

    std::size_t MaxRecLen(int fd) const {
        const auto found = files_.find(fd);
        return found != files_.end() ? static_cast<std::size_t>(found->second) : 0;
    }

    // The descriptor of a handle this connection opened, else -1.
    int ReceiveFile(Session& session) const {
        const std::string handle = session.ReceiveString();
        // atoi alone would accept "07" or "7x" as 7; comparing with the number turned back into
        // text admits only the exact form that Opened handed out.
        const int fd = std::atoi(handle.c_str());
        return handle == std::to_string(fd) && files_.count(fd) != 0 ? fd : -1;
    }

    // Opens or builds, keeping the file's record length; answers the handle.
    void Opened(Reply& reply, const Outcome& out) {
        Status(reply, out);
        // A failed open still sends a handle field, "-1", so the reply has the same shape as after
        // a success.
        if (out.result < 0) {
            reply.String("-1");
            return;
        }
        cisam::dictinfo info{};
        // Index number 0 asks for the file's description instead of a key. The status of the open
        // is already in the reply, so this second call cannot disturb what the client sees.
        Run([&](auto& isam) { return isam.isindexinfo(out.result, &info, 0); });
        files_[out.result] = info.di_recsize;
        reply.String(std::to_string(out.result));
    }

    // The requests that name a path: open, build and erase.
    bool AnswerPath(Session& session, int code, Reply& reply) {
        std::string path = session.ReceiveString();
        // Tested on the path as received, before the join: joining an absolute path with operator/
        // would discard the root.
        const bool inside = InsideRoot(path);
        path = (session.root() / path).string();
        Outcome refused;
        // The result stays -1; only the error number differs from the default. The requests below
        // read all their fields even when the path is refused, so the next request starts at the
        // right place.
        refused.iserrno = cisam::kBadFileName;
        if (code == kErase) {
            Outcome out =
                !inside ? refused : Run([&](auto& isam) { return isam.iserase(path.data()); });
            Status(reply, out).Long(out.result);
        } else if (code == kOpen) {
            const std::int32_t mode = session.ReceiveLong();
            auto open = [&](auto& isam) { return isam.isopen(path.data(), mode); };
            Opened(reply, inside ? Run(open) : refused);
        } else {
            const std::int32_t reclen = session.ReceiveLong();
            KeyDesc key{};
            if (!ReceiveKeyDesc(session, key)) {
                return false;
            }
            const std::int32_t mode = session.ReceiveLong();
            const std::int32_t minimum = session.ReceiveLong();
            auto build = [&](auto& isam) { return isam.isbuild(path.data(), reclen, &key, mode); };
            // isbuild takes the minimum record length from the isreclen variable and not as an
            // argument, so it is passed to Run, which sets it under the same lock.
            Opened(reply, inside ? Run(build, minimum) : refused);
        }
        return session.ok();
    }

    // The requests on an open file: its handle, the request's fields, and
    // a reply of the status, the result and (after 0) the further fields.
    bool Answer(Session& session, int code, Reply& reply) {
        if (code == kOpen || code == kBuild || code == kErase) {
            return AnswerPath(session, code, reply);
        }
        const bool oversized = session.FaultFor(name_, code) == Fault::kOversizedCount;
        // An unknown handle gives -1 and is not rejected here: the request's remaining fields must
        // still be read. The outcome is replaced after the switch.
        const int fd = ReceiveFile(session);
        std::vector<char> record;
        KeyDesc key{};
        cisam::dictinfo info{};
        std::int32_t number = 0;
        Outcome out;
        switch (code) {
            case kAddIndex:
                if (!ReceiveKeyDesc(session, key)) {
                    return false;
                }
                out = Run([&](auto& isam) { return isam.isaddindex(fd, &key); });
                break;
            case kClose:
                out = Run([&](auto& isam) { return isam.isclose(fd); });
                // Forgotten whatever isclose returned, so the client cannot use the handle again.
                files_.erase(fd);
                break;
            case kDelCurr:
                out = Run([&](auto& isam) { return isam.isdelcurr(fd); });
                break;
            case kDelete:
                if (!ReceiveRecord(session, fd, record)) {
                    return false;
                }
                out = Run([&](auto& isam) { return isam.isdelete(fd, record.data()); });
                break;
            case kDelRec:
                number = session.ReceiveLong();
                out = Run([&](auto& isam) { return isam.isdelrec(fd, number); });
                break;
            case kFlush:
                out = Run([&](auto& isam) { return isam.isflush(fd); });
                break;
            case kIndexInfo:
                number = session.ReceiveLong();
                out = Run([&](auto& isam) {
                    // The library fills a dictinfo for number 0 and a key description for any
                    // other. The cast to void* gives both branches one type.
                    return isam.isindexinfo(fd, number == 0 ? static_cast<void*>(&info) : &key,
                                            number);
                });
                break;
            case kLock:
                out = Run([&](auto& isam) { return isam.islock(fd); });
                break;
            case kRead: {
                number = session.ReceiveLong();
                // The number can carry lock flags beside the mode. Only the masked mode decides
                // whether a record with the search key follows in the request; the library gets
                // the whole number.
                const int how = number & cisam::kReadModeMask;
                if (how == cisam::kEqual || how == cisam::kGreater ||
                    how == cisam::kGreaterOrEqual) {
                    if (!ReceiveRecord(session, fd, record)) {
                        return false;
                    }
                } else {
                    // The other modes send no record, but isread still needs room for the longest
                    // one.
                    record.assign(MaxRecLen(fd), '\0');
                }
                out = Run([&](auto& isam) { return isam.isread(fd, record.data(), number); });
                break;
            }
            case kRelease:
                out = Run([&](auto& isam) { return isam.isrelease(fd); });
                break;
            case kRewCurr:
            case kRewRec:
            case kRewrite:
            case kWrite: {
                // Only kRewRec sends a record number, and it comes before the length, so the order
                // of these two reads matters.
                number = code == kRewRec ? session.ReceiveLong() : 0;
                const std::int32_t reclen = session.ReceiveLong();
                if (!ReceiveRecord(session, fd, record)) {
                    return false;
                }
                char* data = record.data();
                out = Run(
                    [&](auto& isam) {
                        return code == kWrite     ? isam.iswrite(fd, data)
                               : code == kRewrite ? isam.isrewrite(fd, data)
                               : code == kRewCurr ? isam.isrewcurr(fd, data)
                                                  : isam.isrewrec(fd, number, data);
                    },
                    reclen);
                break;
            }
            case kStart: {
                // The fields arrive as key description, key length, record, mode; the reads must
                // keep this order.
                if (!ReceiveKeyDesc(session, key)) {
                    return false;
                }
                const std::int32_t keylen = session.ReceiveLong();
                if (!ReceiveRecord(session, fd, record)) {
                    return false;
                }
                number = session.ReceiveLong();
                out = Run([&](auto& isam) {
                    return isam.isstart(fd, &key, keylen, record.data(), number);
                });
                break;
            }
            case kUnlock:
                out = Run([&](auto& isam) { return isam.isunlock(fd); });
                break;
            default:
                // How long an unknown request is cannot be known, so the connection ends without a
                // reply.
                return false;
        }
        if (!session.ok()) {
            return false;
        }
        if (fd < 0) {
            out = Outcome{};  // a handle this connection did not open
        }
        Status(reply, out).Long(out.result);
        if (out.result != 0) {
            // A failed call is still a complete reply; returning false would drop the connection.
            return true;
        }
        if (code == kRead) {
            // Limited to the buffer, so an isreclen above its size cannot make the reply read past
            // the end.
            std::size_t length = std::min(record.size(), static_cast<std::size_t>(out.isreclen));
            length += oversized ? kOversize : 0;
            // Only grows the buffer. With the oversized fault a full 80-byte record is announced
            // as 83 and padded with three '#', while the isreclen sent after it still says 80.
            record.resize(std::max(record.size(), length), '#');
            reply.Long(static_cast<std::int64_t>(length))
                .Raw(std::string_view(record.data(), length))
                .Long(out.isreclen)
                .Long(out.isrecnum);
        } else if (code == kIndexInfo && number == 0) {
            reply.Long(info.di_nkeys)
                .Long(info.di_recsize)
                .Long(info.di_idxsize)
                .Long(info.di_nrecords)
                .Long(out.isreclen);
        } else if (code == kIndexInfo) {
            SendKeyDesc(reply, key);
        } else if (code != kAddIndex && code != kClose && code != kFlush && code != kLock &&
                   code != kRelease && code != kUnlock) {
            // Deletes, rewrites, writes and starts report the record number; the codes excluded
            // above end with the result.
            reply.Long(out.isrecnum);
        }
        return true;
    }

    std::string name_;
    std::map<int, int> files_;  // descriptor: maximum record length
};

}  // namespace

// The name is not checked here. It selects the faults and the answer to the handler-information
// request; the ISAM requests are handled alike for every name.
std::unique_ptr<Service> MakeIsamService(std::string_view name) {
    return std::make_unique<IsamService>(name);
}

}  // namespace ks::peers
