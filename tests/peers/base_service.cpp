// The "Base" service: path rules of the server ("/" joins, both slashes
// separate, a leading "/" makes a path absolute), the location of files (a
// leading "$NAME" takes its value from the section "Variables"), its named
// environments, the sections of "environments.ini" in the server's root,
// and listings of the directories below the root.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "lib/dbc/config/profile.h"
#include "tests/peers/service.h"

namespace ks::peers {

namespace {

constexpr const char* kName = "Base";
constexpr const char* kEnvironmentFile = "environments.ini";
// Serve passes the code it received on to Send with the reply. Code 0 ends the session without a
// reply, and a code outside this list ends it with false.
constexpr int kEnd = 0;
constexpr int kLocate = 1;
constexpr int kBrowseOpen = 2;
constexpr int kBrowseClose = 3;
constexpr int kBrowseNext = 4;
constexpr int kJoin = 5;
constexpr int kRemoveFileName = 6;
constexpr int kIsAbsolute = 7;
constexpr int kEnvironment = 8;

// Used as a set of characters for the find functions, not as a sequence.
constexpr const char* kSeparators = "/\\";
// The section of "environments.ini" whose keys a located path's leading
// "$NAME" names.
constexpr const char* kVariables = "Variables";
// A file name the server refuses to join, to show its messages arriving.
constexpr char kRefusedCharacter = '*';

// Guards both the log and the count of browsing sessions, and is the mutex that waits on
// `browsing_ended` use.
std::mutex browse_log_lock;
std::vector<std::string> browse_log;
// Sessions that asked for a listing and have not ended yet: the client does
// not wait for its end to be received, so a reader of the log waits for it.
int sessions_browsing = 0;
std::condition_variable browsing_ended;

void LogBrowse(std::string line) {
    std::lock_guard<std::mutex> hold(browse_log_lock);
    browse_log.push_back(std::move(line));
}

// Called once per session, at its first request to open a listing; the flag `browsed_` of the
// service keeps later ones from counting again.
void BeginBrowsing() {
    std::lock_guard<std::mutex> hold(browse_log_lock);
    ++sessions_browsing;
}

// `logged` adds the end ("0") that the client sent to the log.
void EndBrowsing(bool logged) {
    {
        // The log line and the lower count change under one lock, so a reader that sees the count
        // at zero also finds the closing "0" in the log.
        std::lock_guard<std::mutex> hold(browse_log_lock);
        if (logged) {
            browse_log.push_back("0");
        }
        --sessions_browsing;
    }
    // Notified after the lock is released, so that a woken reader can take it at once.
    browsing_ended.notify_all();
}

// Leaves exactly one "/" at the seam: "a/b//" and "\c" give "a/b/c". A directory that is empty or
// made of separators alone is erased whole, since npos + 1 is 0, and "x" then becomes "/x".
std::string Join(std::string directory, std::string_view file) {
    directory.erase(directory.find_last_not_of(kSeparators) + 1);
    // min turns npos into the length, so a file of separators alone becomes empty instead of
    // making the view shrink by more than it has.
    file.remove_prefix(std::min(file.find_first_not_of(kSeparators), file.size()));
    return directory + "/" + std::string(file);
}

// Splits names that each end with a NUL. The bytes "a", NUL, "bc", NUL with length 5 are read at 0
// and 2, and the loop stops at 5. The last name needs its NUL inside the vector, because the
// string is built up to it.
std::vector<std::string> SplitList(const std::vector<char>& list, DBCLEN length) {
    std::vector<std::string> names;
    for (DBCLEN at = 0; at < length;) {
        std::string name(&list[at]);
        at += static_cast<DBCLEN>(name.size()) + 1;
        names.push_back(std::move(name));
    }
    return names;
}

class BaseService : public Service {
  public:
    // Covers a session that broke off without code 0. Without this the count would stay raised and
    // TakeBrowseRequests would wait its full time.
    ~BaseService() override {
        if (browsed_) {
            EndBrowsing(false);
        }
    }

    std::string_view name() const override { return kName; }

    // Answers requests until the session ends: true after code 0, false for an unknown code, a
    // failed session or a reply that cannot be sent. Each case must read all its fields in wire
    // order, or the next code would be read from the middle of this request.
    bool Serve(Session& session) override {
        for (;;) {
            const int code = session.ReceiveCode();
            Reply reply;
            switch (code) {
                case kEnd:
                    if (browsed_) {
                        // Cleared first, so that the destructor does not lower the count a second
                        // time.
                        browsed_ = false;
                        EndBrowsing(true);
                    }
                    return true;
                case kLocate: {
                    const std::string path = Locate(session, session.ReceiveString());
                    std::error_code error;
                    // The overload with an error code does not throw; a path that cannot be
                    // examined is answered as not found. The root serves for the check alone, and
                    // the client gets the path without it.
                    if (std::filesystem::exists(session.root() / path, error)) {
                        reply.String(path).NoMessages();
                    } else {
                        reply.String("").Message(100, "02000", 0, "File not found");
                    }
                    break;
                }
                case kBrowseOpen: {
                    const std::string path = session.ReceiveString();
                    // Counted before the path is checked, so a session whose open is refused is
                    // also waited for.
                    if (!browsed_) {
                        browsed_ = true;
                        BeginBrowsing();
                    }
                    LogBrowse("2 " + path);
                    BrowseOpen(session, path, reply);
                    break;
                }
                case kBrowseNext: {
                    const std::string handle = session.ReceiveString();
                    const std::int32_t count = session.ReceiveLong();
                    LogBrowse("4 " + handle + " " + std::to_string(count));
                    BrowseNext(handle, count, reply);
                    break;
                }
                case kBrowseClose: {
                    const std::string handle = session.ReceiveString();
                    LogBrowse("3 " + handle);
                    // Erasing an unknown handle does nothing, so closing a listing twice is
                    // answered without a message.
                    listings_.erase(handle);
                    reply.NoMessages();
                    break;
                }
                case kJoin: {
                    const std::string directory = session.ReceiveString();
                    const std::string file = session.ReceiveString();
                    if (file.find(kRefusedCharacter) != std::string::npos) {
                        reply.String("").Message(-1, "HY000", 17, "Invalid file name");
                    } else {
                        reply.String(Join(directory, file)).NoMessages();
                    }
                    break;
                }
                case kRemoveFileName: {
                    std::string path = session.ReceiveString();
                    std::error_code error;
                    if (std::filesystem::is_regular_file(session.root() / path, error)) {
                        // A path that names a file loses its last part: "a/b.txt" has its slash at
                        // 1 and becomes "a". Without a slash, min yields the length and nothing is
                        // erased, so "b.txt" comes back as it is, as does a path that is no
                        // regular file.
                        path.erase(std::min(path.find_last_of('/'), path.size()));
                    }
                    reply.String(path).NoMessages();
                    break;
                }
                case kIsAbsolute:
                    reply.Long(session.ReceiveString().starts_with('/') ? 1 : 0).NoMessages();
                    break;
                case kEnvironment: {
                    session.ReceiveString();  // the location at the server
                    const std::string environment = session.ReceiveString();
                    const std::string entry = session.ReceiveString();
                    // The answer is a status, the texts one by one, and an empty string that marks
                    // their end.
                    reply.Long(0);
                    for (const std::string& text : Environment(session, environment, entry)) {
                        reply.String(text);
                    }
                    reply.String("").NoMessages();
                    break;
                }
                default:
                    return false;
            }
            // The receive calls above are not checked one by one; a failure in any of them is
            // caught here, before a reply goes out.
            if (!session.ok() || !session.Send(reply, kName, code)) {
                return false;
            }
        }
    }

  private:
    struct Listed {
        unsigned char type;  // 5 folder, 6 file
        std::string name;    // a folder's ends with "/"
    };
    // A snapshot taken when the listing was opened, with the index of the next entry to send.
    // Later changes in the directory do not show in it.
    struct Listing {
        std::vector<Listed> entries;
        std::size_t next = 0;
    };

    // A directory below the root listed whole, folders and files by name
    // (names starting with "." are hidden); handles "1", "2", ... per
    // connection. An absolute path or one with ".." is refused.
    void BrowseOpen(const Session& session, const std::string& path, Reply& reply) {
        const std::filesystem::path relative(path);
        // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it would
        // stay below the root.
        const bool escapes = std::any_of(relative.begin(), relative.end(), [](const auto& part) { return part == ".."; });
        std::error_code error;
        if (path.starts_with('/') || path.starts_with('\\') || escapes) {
            reply.String("").Message(-1, "HY000", 0, "Invalid directory " + path);
            return;
        }
        if (!std::filesystem::is_directory(session.root() / relative, error)) {
            reply.String("").Message(-1, "HY000", 0, "Directory not found " + path);
            return;
        }
        Listing listing;
        // If the directory cannot be opened, the error code form yields the end iterator and the
        // listing is empty.
        for (const auto& entry : std::filesystem::directory_iterator(session.root() / relative, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with('.')) {
                const bool folder = entry.is_directory(error);
                listing.entries.push_back({static_cast<unsigned char>(folder ? 5 : 6), folder ? name + "/" : name});
            }
        }
        // The iterator gives no fixed order, so the entries are sorted. The "/" of a folder takes
        // part in it: "a.txt" comes before the folder "a/", because "." sorts before "/".
        std::sort(listing.entries.begin(), listing.entries.end(),
                  [](const Listed& a, const Listed& b) { return a.name < b.name; });
        // The counter only rises, so the handle of a closed listing is not given out again on this
        // connection.
        const std::string handle = std::to_string(next_handle_++);
        listings_[handle] = std::move(listing);
        reply.String(handle).NoMessages();
    }

    // Up to `count` entries: status 0, the type byte and the name each; a
    // status 100 where the listing ends.
    void BrowseNext(const std::string& handle, std::int32_t count, Reply& reply) {
        const auto found = listings_.find(handle);
        if (found == listings_.end()) {
            reply.Long(-1).Message(-1, "HY000", 0, "Invalid listing " + handle);
            return;
        }
        Listing& listing = found->second;
        // With 5 entries and a count of 3, the first call sends 3 and the second sends 2 and then
        // status 100. With 2 entries and a count of 2 the first call ends without the 100, and the
        // next one sends it alone.
        for (std::int32_t sent = 0; sent < count; ++sent) {
            if (listing.next == listing.entries.size()) {
                reply.Long(100);
                break;
            }
            // The position moves on in the stored listing, through the reference, so the next
            // request continues here.
            const Listed& entry = listing.entries[listing.next++];
            reply.Long(0).Raw(std::string(1, static_cast<char>(entry.type))).String(entry.name);
        }
        reply.NoMessages();
    }

    std::map<std::string, Listing> listings_;
    int next_handle_ = 1;
    // True from the first open until code 0; while it is set, this session is part of
    // `sessions_browsing`.
    bool browsed_ = false;

    // The path with a leading "$NAME" replaced by that variable's value.
    static std::string Locate(const Session& session, const std::string& path) {
        if (!path.starts_with('$')) {
            return path;
        }
        // For "$DATA/x.dat", `end` is 5 and the name is "DATA". With the value "/srv/d" the join
        // of "/srv/d" and "/x.dat" gives "/srv/d/x.dat". With no separator, the rest of the path
        // is the name.
        const std::size_t end = std::min(path.find_first_of(kSeparators), path.size());
        const std::vector<std::string> value =
            Environment(session, kVariables, path.substr(1, end - 1));
        // A variable without a value leaves the path as it came, "$" included.
        return value.empty() ? path : Join(value.front(), std::string_view(path).substr(end));
    }

    // With both names given, the result is the one value, or nothing. If either is empty it is
    // passed as null, and the answer is split as a list of names.
    static std::vector<std::string> Environment(const Session& session,
                                                const std::string& environment,
                                                const std::string& entry) {
        const std::string file = (session.root() / kEnvironmentFile).string();
        std::vector<char> text(8192);
        const DBCLEN length =
            DBCGetProfileStringS(environment.empty() ? nullptr : environment.c_str(),
                                 entry.empty() ? nullptr : entry.c_str(), "", text.data(),
                                 static_cast<DBCLEN>(text.size()), file.c_str());
        if (!environment.empty() && !entry.empty()) {
            // A length of 0 counts as no value, so an entry that is present but empty looks the
            // same as a missing one.
            return length > 0 ? std::vector<std::string>{text.data()} : std::vector<std::string>{};
        }
        return SplitList(text, length);
    }
};

}  // namespace

std::vector<std::string> TakeBrowseRequests() {
    std::unique_lock<std::mutex> hold(browse_log_lock);
    // The wait gives up the lock, so sessions can go on logging. Its result is not looked at:
    // after 10 seconds the log is returned even if a session is still browsing.
    browsing_ended.wait_for(hold, std::chrono::seconds(10), [] { return sessions_browsing == 0; });
    // Leaves an empty log behind, so each call returns only the requests made since the one
    // before.
    return std::exchange(browse_log, {});
}

std::unique_ptr<Service> MakeBaseService() {
    return std::make_unique<BaseService>();
}

}  // namespace ks::peers
