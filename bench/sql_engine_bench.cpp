// The SQL engine beside SQLite over four tables of N orders (CUSTOMER,
// ORDERS, LINES, CODES) and the queries of bench/sql_engine_bench_queries.cpp:
// the engine in process over temporary files against SQLite in memory, and
// over GnuCOBOL indexed files (the Micro Focus back end) and D-ISAM files
// (the ISAM library the build ships) against SQLite on a file, all through
// their C interfaces, every statement prepared from its
// text, run and its rows fetched as the shell's cells (counted and hashed,
// not kept). Per query and size: the median of the runs, rows per second,
// the ratio to SQLite and, across sizes, the log-log growth slope. A query
// that fails on either side or whose rows differ from SQLite's is named at
// the end and makes the exit status 1.
//
// Usage: sql_engine_bench [--runs R] [--no-mf] [--no-isam] [--cpu] [--keep-memory] [--heap]
//        [--only ID,ID...] [--sql TEXT]... [N...] (default N: 10000 100000; --only
//        1,4a runs queries 1 and 4a alone; --sql adds a statement of its own, run as
//        the queries are; --cpu times by processor time instead of the wall clock and
//        shows page faults; --keep-memory keeps freed memory in the process between
//        runs; --heap shows the C library's heap after each query)

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/sql_engine_bench_queries.h"
#include "bench/sql_engine_bench_sides.h"
#include "bench/sql_engine_bench_tables.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/process/environment.h"

namespace {

using Clock = std::chrono::steady_clock;
using ks::bench::Query;
using ks::bench::Side;
constexpr double kCapSeconds = 60;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// With --cpu the queries are timed by the process's processor time, which
// on a loaded machine leaves out the waits for a core, and the page faults
// of the engine's runs are shown (the first touch of fresh memory).
bool cpu_time = false;

// With --keep-memory the C library keeps the memory freed by a run for the
// next one (nothing given back to the system, no fresh mapping below 32 MiB):
// both sides then pay the first touch of fresh memory, a page fault per
// 4 KiB, in the first run alone, as in a process that has run a while.
void KeepFreedMemory() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

// What a run frees the C library caches in small-block lists, merged only
// at the next large request, which would then fall into the next timed run
// (often the other side's). A large request before each timed run merges
// them, so that every run pays for its own frees alone.
void SettleFreedMemory() {
#if defined(__GLIBC__)
    void* volatile block = std::malloc(64 << 10);
    std::free(block);
#endif
}

// With --heap the C library's main heap is shown after each query: its
// size, the bytes in use and the free blocks scattered in it, which every
// later allocation and release of small blocks walks among.
bool show_heap = false;

void PrintHeap() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 heap = mallinfo2();
    std::printf(
        "      C heap: %zu MB, %zu MB in use, %zu free blocks (%zu MB), %zu MB mapped apart\n",
        heap.arena >> 20, heap.uordblks >> 20, heap.ordblks, heap.fordblks >> 20,
        heap.hblkhd >> 20);
#endif
}

long PageFaults() {
#if defined(_WIN32)
    return 0;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
#endif
}

double Now() {
    if (cpu_time) {
        return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    }
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

struct Figure {
    double seconds = -1;  // the median; negative when not measured
    long rows = 0;
    std::uint64_t digest = 0;  // the rows' hashes summed (sql_engine_bench_sides.h)
    long reads = 0;            // records the engine read, -1 on SQLite
    long faults = 0;           // page faults of the last run
    long work = 0;             // the query's rows of work at its size
    std::string failure;
};

// One engine side and its SQLite peer; `label` names the engine's file type
// in the tables printed.
struct Pair {
    Side* engine = nullptr;
    Side* peer = nullptr;
    const char* label = "";
};

// Runs `statements` on `side`, adding their rows; false with the failure.
bool RunAll(Side& side, const std::vector<std::string>& statements, long& rows,
            std::uint64_t& digest, long& reads, std::string& failure) {
    for (const std::string& sql : statements) {
        const ks::bench::StatementRun run = side.Run(sql);
        if (!run.ok) {
            failure = run.error + " in: " + sql.substr(0, 120);
            return false;
        }
        rows += run.rows;
        digest += run.digest;
        reads = run.reads < 0 ? -1 : reads + run.reads;
    }
    return true;
}

// The median of `runs` timed runs of the query on `side`; stops after a
// run over the cap.
Figure Measure(Side& side, const Query& query, int runs) {
    Figure figure;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        long ignored = 0;
        std::uint64_t ignored_digest = 0;
        if (!RunAll(side, query.setup, ignored, ignored_digest, ignored, figure.failure)) {
            return figure;
        }
        long rows = 0;
        std::uint64_t digest = 0;
        long reads = 0;
        if (query.reconnect && !side.Reconnect()) {
            figure.failure = "no new connection";
            return figure;
        }
        if (query.transaction && !side.Begin()) {
            figure.failure = "no transaction began";
            return figure;
        }
        SettleFreedMemory();
        const double start = Now();
        const long faults = PageFaults();
        bool ok = RunAll(side, query.timed_in_run ? query.timed_in_run(run) : query.timed, rows,
                         digest, reads, figure.failure);
        if (query.transaction && !side.Commit() && ok) {
            figure.failure = "the commit failed";
            ok = false;
        }
        times.push_back(Now() - start);
        figure.faults = PageFaults() - faults;
        if (!ok || !RunAll(side, query.cleanup, ignored, ignored_digest, ignored, figure.failure)) {
            return figure;
        }
        if (run > 0 && (rows != figure.rows || digest != figure.digest)) {
            figure.failure = "run " + std::to_string(run + 1) + " gave other rows than run 1";
            return figure;
        }
        figure.rows = rows;
        figure.digest = digest;
        figure.reads = reads;
        if (times.back() > kCapSeconds) {
            figure.failure = "over " + std::to_string(static_cast<int>(kCapSeconds)) + " s";
            break;
        }
    }
    std::sort(times.begin(), times.end());
    figure.seconds = times[times.size() / 2];
    return figure;
}

// figures[side][query][orders]
using Figures = std::map<std::string, std::map<std::string, std::map<long, Figure>>>;

bool Differ(const Figure& ours, const Figure& peer) {
    return ours.rows != peer.rows || ours.digest != peer.digest;
}

void PrintPair(const Figure& ours, const Figure& peer, long work) {
    if (ours.seconds < 0) {
        std::printf(" | %-44s", "failed (below)");
        return;
    }
    // A peer over the cap leaves our time shown alone.
    if (peer.seconds < 0) {
        std::printf(" | %9.2f %9s %7s %10s %9ld", ours.seconds * 1e3, "-", "-", "-", ours.reads);
        return;
    }
    std::printf(" | %9.2f %9.2f %6.2fx", ours.seconds * 1e3, peer.seconds * 1e3,
                ours.seconds / peer.seconds);
    if (work > 0) {
        std::printf(" %10.0f", static_cast<double>(work) / ours.seconds);
    } else {
        std::printf(" %10s", "-");
    }
    std::printf(" %9ld", ours.reads);
    if (cpu_time) {
        std::printf(" %7ld faults (peer %ld)", ours.faults, peer.faults);
    }
    std::printf("%s", Differ(ours, peer) ? " ROWS DIFFER" : "");
}

bool OverTheCap(const Figure& figure) {
    return figure.failure.rfind("over", 0) == 0;
}

// Whether a query went over the cap at a smaller size, or would by growing
// linearly with its work (with N where it has none) from there: it is not
// run again.
bool OverCap(const std::map<long, Figure>& by_size, long orders, long work) {
    return std::any_of(by_size.begin(), by_size.end(), [&](const auto& f) {
        const double growth = work > 0 && f.second.work > 0
                                  ? static_cast<double>(work) / static_cast<double>(f.second.work)
                                  : static_cast<double>(orders) / static_cast<double>(f.first);
        return OverTheCap(f.second) || f.second.seconds * growth > kCapSeconds;
    });
}

double Slope(const std::map<long, Figure>& by_size, long from, long to) {
    const auto a = by_size.find(from);
    const auto b = by_size.find(to);
    if (a == by_size.end() || b == by_size.end() || a->second.seconds <= 0 ||
        b->second.seconds <= 0) {
        return NAN;
    }
    return std::log(b->second.seconds / a->second.seconds) /
           std::log(static_cast<double>(to) / static_cast<double>(from));
}

double Ratio(const std::map<long, Figure>& ours, const std::map<long, Figure>& peer, long size) {
    const auto a = ours.find(size);
    const auto b = peer.find(size);
    if (a == ours.end() || b == peer.end() || a->second.seconds <= 0 || b->second.seconds <= 0) {
        return NAN;
    }
    return a->second.seconds / b->second.seconds;
}

// Every query once more: per pair of sides its ratio at each size, then the
// log-log growth slope of both sides' times between neighbouring sizes (nan
// where a side did not run at a size).
void PrintSummary(Figures& figures, const std::vector<std::string>& order,
                  const std::vector<long>& sizes,
                  const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [ours, peer] : pairs) {
        std::printf("\n%s against %s: ratio per size", ours.c_str(), peer.c_str());
        if (sizes.size() > 1) {
            std::printf("; growth slope (ours, peer)");
        }
        std::printf("\n%-5s", "query");
        for (long size : sizes) {
            std::printf(" %9ld", size);
        }
        for (std::size_t i = 1; i < sizes.size(); ++i) {
            std::printf(" | %ld-%ld", sizes[i - 1], sizes[i]);
        }
        std::printf("\n");
        for (const std::string& id : order) {
            const auto& a = figures[ours][id];
            const auto& b = figures[peer][id];
            std::printf("%-5s", id.c_str());
            for (long size : sizes) {
                std::printf(" %8.2fx", Ratio(a, b, size));
            }
            for (std::size_t i = 1; i < sizes.size(); ++i) {
                std::printf(" | %5.2f %5.2f", Slope(a, sizes[i - 1], sizes[i]),
                            Slope(b, sizes[i - 1], sizes[i]));
            }
            std::printf("\n");
        }
    }
}

bool Load(ks::bench::EngineSide& side, const ks::bench::Sizes& sizes) {
    const auto start = Clock::now();
    long rows = 0;
    std::uint64_t digest = 0;
    std::string failure;
    long reads = 0;
    if (!RunAll(side, ks::bench::EngineLoad(sizes), rows, digest, reads, failure)) {
        std::printf("%s: loading failed: %s\n", side.name().c_str(), failure.c_str());
        return false;
    }
    std::printf("%s: tables loaded in %.2f s\n", side.name().c_str(), Since(start));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool mf = true;
    bool isam = true;
    std::string only;                // ",1,4a," runs those queries alone
    std::vector<std::string> extra;  // statements of the command line, run as queries
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            only = "," + std::string(argv[++i]) + ",";
        } else if (arg == "--sql" && i + 1 < argc) {
            extra.push_back(argv[++i]);
        } else if (arg == "--no-mf") {
            mf = false;
        } else if (arg == "--no-isam") {
            isam = false;
        } else if (arg == "--cpu") {
            cpu_time = true;
        } else if (arg == "--heap") {
            show_heap = true;
        } else if (arg == "--keep-memory") {
            KeepFreedMemory();
        } else {
            sizes.push_back(ks::bench::SizesOf(std::atol(arg.c_str())).orders);
        }
    }
    if (sizes.empty()) {
        sizes = {10000, 100000};
    }
#if defined(KS_BRIDGE)
    if (std::getenv("KESTRUM_LIBRARY_MFBRIDGE32") == nullptr) {
        ks::os::SetEnv("KESTRUM_LIBRARY_MFBRIDGE32", KS_BRIDGE);
    }
#else
    mf = false;
#endif
#if defined(KS_WRAP32)
    if (std::getenv("KESTRUM_LIBRARY_WRAP32") == nullptr) {
        ks::os::SetEnv("KESTRUM_LIBRARY_WRAP32", KS_WRAP32);
    }
#endif
    // The pairs of sides that ran, by their names, for the summary.
    std::vector<std::pair<std::string, std::string>> ran;
    Figures figures;
    std::map<std::string, std::string> what;
    std::vector<std::string> order;
    std::vector<std::string> wrong;  // queries that failed or differ from SQLite
    for (long orders : sizes) {
        const ks::bench::Sizes size = ks::bench::SizesOf(orders);
        std::printf("\nN = %ld orders, %ld customers, the median of %d runs\n", size.orders,
                    size.customers, runs);
        ks::os::ScopedTempDirectory dir("ksenginebench");
        ks::bench::EngineSide temp("temp");
        std::unique_ptr<ks::bench::EngineSide> files;
        if (mf) {
            files = std::make_unique<ks::bench::EngineSide>("mf");
            if (!files->failure().empty()) {
                std::printf("no GnuCOBOL files: %s\n", files->failure().c_str());
                files.reset();
            }
        }
        std::unique_ptr<ks::bench::EngineSide> disam;
        if (isam) {
            disam = std::make_unique<ks::bench::EngineSide>("isam");
            if (!disam->failure().empty()) {
                std::printf("no D-ISAM files: %s\n", disam->failure().c_str());
                disam.reset();
            }
        }
        ks::bench::SqliteSide memory(":memory:");
        std::unique_ptr<ks::bench::SqliteSide> file;
        if (files != nullptr || disam != nullptr) {
            file = std::make_unique<ks::bench::SqliteSide>(dir.File("bench.db"));
        }
        if (!temp.failure().empty() || !Load(temp, size) ||
            (files != nullptr && !Load(*files, size)) ||
            (disam != nullptr && !Load(*disam, size))) {
            return 1;
        }
        for (ks::bench::SqliteSide* peer : {&memory, file.get()}) {
            if (peer == nullptr) {
                continue;
            }
            std::string why;
            const auto start = Clock::now();
            if (!ks::bench::CopyTables(temp, *peer, size, why)) {
                std::printf("%s: %s\n", peer->name().c_str(), why.c_str());
                return 1;
            }
            std::printf("%s: rows copied in %.2f s\n", peer->name().c_str(), Since(start));
        }
        if (file != nullptr && !file->SyncCommits()) {
            std::printf("%s: synchronous commits refused\n", file->name().c_str());
            return 1;
        }
        std::vector<Pair> pairs{{&temp, &memory, "temp"}};
        if (files != nullptr) {
            pairs.push_back({files.get(), file.get(), "mf"});
        }
        if (disam != nullptr) {
            pairs.push_back({disam.get(), file.get(), "isam"});
        }
        std::printf("%-5s %-46s", "query", "");
        for (const Pair& pair : pairs) {
            std::printf(" | %-9s %-9s %-7s %-10s %-9s", (std::string(pair.label) + " ms").c_str(),
                        pair.peer == &memory ? "memory" : "file", "ratio", "rows/s", "reads");
            const std::pair<std::string, std::string> names{pair.engine->name(), pair.peer->name()};
            if (std::find(ran.begin(), ran.end(), names) == ran.end()) {
                ran.push_back(names);
            }
        }
        std::printf("\n");
        std::vector<Query> ours = ks::bench::Queries(size, false);
        std::vector<Query> theirs = ks::bench::Queries(size, true);
        for (std::size_t i = 0; i < extra.size(); ++i) {
            const Query query{
                "s" + std::to_string(i + 1), extra[i].substr(0, 46), 0, {}, {extra[i]}, {}};
            ours.push_back(query);
            theirs.push_back(query);
            only += only.empty() ? "" : query.id + ",";
        }
        for (std::size_t q = 0; q < ours.size(); ++q) {
            const Query& query = ours[q];
            if (!only.empty() && only.find("," + query.id + ",") == std::string::npos) {
                continue;
            }
            if (what.emplace(query.id, query.what).second) {
                order.push_back(query.id);
            }
            std::printf("%-5s %-46s", query.id.c_str(), query.what.c_str());
            for (const Pair& pair : pairs) {
                Figure results[2];
                Side* sides[2] = {pair.engine, pair.peer};
                bool reused = false;
                for (int s = 0; s < 2; ++s) {
                    auto& by_size = figures[sides[s]->name()][query.id];
                    // A peer serving two engine sides runs the query once.
                    if (const auto measured = by_size.find(size.orders);
                        s == 1 && measured != by_size.end()) {
                        results[s] = measured->second;
                        reused = true;
                        continue;
                    }
                    results[s] = OverCap(by_size, size.orders, query.work)
                                     ? Figure{-1, 0, 0, 0, 0, 0, "over the cap at a smaller N"}
                                     : Measure(*sides[s], s == 0 ? query : theirs[q], runs);
                    results[s].work = query.work;
                    by_size[size.orders] = results[s];
                }
                PrintPair(results[0], results[1], query.work);
                for (int s = 0; s < (reused ? 1 : 2); ++s) {
                    if (!results[s].failure.empty() && !OverTheCap(results[s])) {
                        wrong.push_back(query.id + " at " + std::to_string(size.orders) + " on " +
                                        sides[s]->name() + ": " + results[s].failure);
                    }
                }
                if (results[0].seconds >= 0 && results[1].seconds >= 0 &&
                    Differ(results[0], results[1])) {
                    wrong.push_back(query.id + " at " + std::to_string(size.orders) + ": " +
                                    pair.engine->name() + " gave other rows than " +
                                    pair.peer->name());
                }
            }
            std::printf("\n");
            if (show_heap) {
                PrintHeap();
            }
            for (std::size_t p = 0; p < pairs.size(); ++p) {
                for (Side* side : {pairs[p].engine, pairs[p].peer}) {
                    const Figure& figure = figures[side->name()][query.id][size.orders];
                    const bool shown =
                        side == pairs[p].peer &&
                        std::any_of(pairs.begin(), pairs.begin() + static_cast<long>(p),
                                    [&](const Pair& before) { return before.peer == side; });
                    if (figure.seconds < 0 && !shown) {
                        std::printf("      %s: %s\n", side->name().c_str(), figure.failure.c_str());
                    }
                }
            }
            std::fflush(stdout);
        }
    }
    PrintSummary(figures, order, sizes, ran);
    if (!wrong.empty()) {
        std::printf("\n%zu failed or wrong:\n", wrong.size());
        for (const std::string& line : wrong) {
            std::printf("  %s\n", line.c_str());
        }
        return 1;
    }
    return 0;
}
