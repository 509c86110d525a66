// The exported entries of esqlrun32, each run inside the entry guard and answering in the SQLCA.
#include "runtime/esql/entries/entry.h"

#include <cstring>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/base/text/ebcdic.h"
#include "runtime/esql/execute/executors.h"
#include "runtime/esql/layout/byteorder.h"
#include "runtime/esql/layout/sqlca.h"
#include "runtime/esql/process/report.h"

namespace {

using namespace ks::esql;

// Carries a statement through several calls: KSSQLBEGINSTMT resets the SQLCA and makes a call
// context, the bind entries fill it, and KSSQLEXECDIRECT or KSSQLFETCH takes it over and runs the
// statement. Between the calls the context hangs on the Environment that GetEnvironment finds.
// Failures travel in the SQLCA: once it shows one, InStatement turns the later calls of that
// statement into no-ops. The entries return 0 whatever happens, so the SQLCA is where a caller
// learns the outcome.
SqlcaImage& SqlcaOf(unsigned char* bytes) {
    return *reinterpret_cast<SqlcaImage*>(bytes);
}
BlockImage& BlockOf(unsigned char* bytes) {
    return *reinterpret_cast<BlockImage*>(bytes);
}

// What the guard caught fails the statement.
class ReportToSqlca {
  public:
    ReportToSqlca(unsigned char* sqlca, unsigned char* block) : sqlca_(sqlca), block_(block) {}
    void operator()(bool no_memory) const noexcept {
        // The entries build this reporter from their raw arguments before InStatement has tested
        // them, so null can arrive here.
        if (sqlca_ == nullptr || block_ == nullptr) {
            return;
        }
        // Written directly and not through Raise, which needs an environment: the exception may
        // have come out of GetEnvironment itself.
        WriteSqlca(SqlcaOf(sqlca_), FlagsOf(BlockOf(block_)),
                   SqlcaOutcome{-1, no_memory ? "HY001" : "HY000",
                                no_memory ? "[KESTRUM][ESQL Runtime]Not enough memory"
                                          : "[KESTRUM][ESQL Runtime]Internal error"});
    }

  private:
    unsigned char* sqlca_;
    unsigned char* block_;
};

// Runs `body` with the environment and call context of a statement that
// has not failed yet; without a call context the statement fails.
template <typename Body>
void InStatement(unsigned char* sqlca_bytes, unsigned char* block_bytes, Body body) {
    // Without both blocks there is nowhere to report an error, so the call ends silently.
    if (sqlca_bytes == nullptr || block_bytes == nullptr) {
        return;
    }
    SqlcaImage& sqlca = SqlcaOf(sqlca_bytes);
    BlockImage& block = BlockOf(block_bytes);
    // Keeps the first error. When a bind fails, the execute that follows returns here, and the
    // program still finds the bind's message in its SQLCA.
    if (HasFailed(sqlca)) {
        return;
    }
    Environment* environment = GetEnvironment(sqlca, block);
    if (environment == nullptr) {
        return;
    }
    // Happens when no KSSQLBEGINSTMT came first, or when an execute or fetch has already used the
    // context up. The context's queue does not exist then, so the environment's own is used.
    if (environment->context == nullptr) {
        Raise(sqlca, FlagsOf(block), environment->settings, environment->queue.get(), "HY000",
              "Process environment is not allocated");
        return;
    }
    body(sqlca, block, *environment);
}

// Fails the statement with an error of its own and ends its call context.
void FailBinding(SqlcaImage& sqlca, BlockImage& block, Environment& environment, const char* state,
                 const char* text) {
    // Raised before the reset, because the queue passed here belongs to the context. The reset
    // also drops the parameters bound so far.
    Raise(sqlca, FlagsOf(block), environment.settings, environment.context->queue.get(), state,
          text);
    environment.context.reset();
}

struct BindFields {
    int precision, length, number, sql_type, scale, format;
};

// The block's area holds the bind fields during a bind call and the statement text during
// KSSQLEXECDIRECT. The values are therefore copied out at once, from big-endian to the machine's
// own order.
BindFields ReadBindFields(const BlockImage& block) {
    const auto& bind = *reinterpret_cast<const BindImage*>(block.area);
    return {GetBig32(bind.precision), GetBig32(bind.length), GetBig16(bind.number),
            GetBig16(bind.sql_type),  GetBig16(bind.scale),  GetBig16(bind.format)};
}

}  // namespace

// Runs an empty body through the guard; nothing has to be set up here before the other entries are
// called.
int ESQLRUN32() {
    ks::GuardVoidEntry([] {});
    return 0;
}

int KSSQLBEGINSTMT(unsigned char* Sqlca, unsigned char* Block) {
    if (Sqlca == nullptr || Block == nullptr) {
        return 0;
    }
    ks::GuardVoidEntry(
        [&] {
            SqlcaImage& sqlca = SqlcaOf(Sqlca);
            BlockImage& block = BlockOf(Block);
            unsigned flags = FlagsOf(block);
            // Has to come before GetEnvironment, so that an error reported from there is not wiped
            // out again.
            ResetSqlca(sqlca, flags);
            std::memset(block.cursor, ' ', sizeof block.cursor);
            if (flags & kFlagEbcdic) {
                // The blanks were written as ASCII 0x20; a program working in EBCDIC needs them as
                // 0x40.
                ks_asc2ebc(block.cursor, sizeof block.cursor);
            }
            Environment* environment = GetEnvironment(sqlca, block);
            if (environment == nullptr) {
                return;
            }
            // Replaces a context left over from a statement that was begun and never run, so its
            // parameters do not leak into this one.
            environment->context = std::make_unique<CallContext>();
            if (environment->context->queue.get() == nullptr) {
                // A context without a queue is of no use to the later calls, so it goes, and the
                // error is raised on the environment's queue.
                environment->context.reset();
                Raise(sqlca, flags, environment->settings, environment->queue.get(), "HY001",
                      "Unable to allocate sufficient memory");
            }
        },
        ReportToSqlca(Sqlca, Block));
    return 0;
}

int KSSQLBINDPARAMETER(unsigned char* Sqlca, unsigned char* Block, unsigned char* HostVariable) {
    ks::GuardVoidEntry(
        [&] {
            InStatement(
                Sqlca, Block, [&](SqlcaImage& sqlca, BlockImage& block, Environment& environment) {
                    BindFields fields = ReadBindFields(block);
                    HostVar var;
                    var.number = fields.number;
                    var.sql_type = static_cast<SQLSMALLINT>(fields.sql_type);
                    var.c_type = CTypeOf(fields.sql_type);
                    var.precision = fields.precision;
                    var.scale = fields.scale;
                    var.length = fields.length;
                    var.format = fields.format;
                    // Just the address is stored, so the host variable has to stay in place until
                    // the statement has run.
                    var.address = HostVariable;
                    // Both ends are allowed: 1 and kMaxCharacterLength pass, 0 and
                    // kMaxCharacterLength + 1 fail. A failure here ends the call context, not just
                    // this binding.
                    if (HostVariable == nullptr || var.length <= 0 ||
                        var.length > kMaxCharacterLength) {
                        std::string text = "Host variable " + std::to_string(var.number) +
                                           " has no address or a length outside 1 to " +
                                           std::to_string(kMaxCharacterLength);
                        FailBinding(sqlca, block, environment, "HY090", text.c_str());
                        return;
                    }
                    if (std::optional<BindingFault> fault = FaultOfBinding(var)) {
                        FailBinding(sqlca, block, environment, fault->state, fault->text.c_str());
                        return;
                    }
                    // Binding the same number again replaces the earlier entry. std::move by
                    // itself moves nothing yet, so var.number can still be read as the key.
                    environment.context->parameters[var.number] = std::move(var);
                });
        },
        ReportToSqlca(Sqlca, Block));
    return 0;
}

int KSSQLBINDINDICATOR(unsigned char* Sqlca, unsigned char* Block,
                       unsigned char* IndicatorVariable) {
    ks::GuardVoidEntry(
        [&] {
            InStatement(
                Sqlca, Block, [&](SqlcaImage& sqlca, BlockImage& block, Environment& environment) {
                    BindFields fields = ReadBindFields(block);
                    HostVars& parameters = environment.context->parameters;
                    // The parameter of the same number must have been bound before its indicator;
                    // an indicator alone makes no entry.
                    auto found = parameters.find(fields.number);
                    if (found == parameters.end()) {
                        FailBinding(sqlca, block, environment, "HY000", "Illegal parameter number");
                        return;
                    }
                    // In this call the block's length, type and format describe the indicator, not
                    // the host variable; precision and scale go unused.
                    found->second.indicator =
                        Indicator{IndicatorVariable, fields.length, fields.sql_type, fields.format};
                });
        },
        ReportToSqlca(Sqlca, Block));
    return 0;
}

int KSSQLBINDDESCRIPTOR(unsigned char* Sqlca, unsigned char* Block, unsigned char* Sqlda) {
    ks::GuardVoidEntry(
        [&] {
            InStatement(Sqlca, Block, [&](SqlcaImage&, BlockImage&, Environment& environment) {
                // Keeps the pointer and copies nothing, so the SQLDA has to outlive the call. A
                // null is stored as it is.
                environment.context->sqlda = reinterpret_cast<SqldaHeaderImage*>(Sqlda);
            });
        },
        ReportToSqlca(Sqlca, Block));
    return 0;
}

int KSSQLEXECDIRECT(unsigned char* Sqlca, unsigned char* Block) {
    ks::GuardVoidEntry(
        [&] {
            InStatement(
                Sqlca, Block, [&](SqlcaImage& sqlca, BlockImage& block, Environment& environment) {
                    // The context ends with the statement, whatever happens to it.
                    std::unique_ptr<CallContext> context = std::move(environment.context);
                    // Declared after context and so destroyed before it, as it is built on
                    // *context. The move has left environment.context null, which is why errors
                    // from here on go through run and not through FailBinding.
                    Run run(sqlca, block, environment, *context);
                    std::int32_t length = GetBig32(block.statement_length);
                    // Tested while still signed: -1 cast to size_t would become a huge length. 0
                    // and kStatementCapacity itself are accepted.
                    if (length < 0 || length > kStatementCapacity) {
                        // The text field ends the block: a longer length would
                        // read the program's storage behind it.
                        std::string text = "Statement length " + std::to_string(length) +
                                           " is outside 0 to " + std::to_string(kStatementCapacity);
                        run.Raise("HY090", text.c_str());
                        return;
                    }
                    // A private copy: the program's block keeps its text as it was.
                    std::string text = run.TextIn(block.area, static_cast<size_t>(length));
                    std::optional<Classification> statement = Classify(run.queue(), text);
                    if (!statement) {
                        // Classify has put its messages on run's queue; they are raised from
                        // there.
                        run.RaiseQueued();
                        return;
                    }
                    RunStatement(run, *statement);
                });
        },
        ReportToSqlca(Sqlca, Block));
    return 0;
}

int KSSQLFETCH(unsigned char* Sqlca, unsigned char* Block) {
    ks::GuardVoidEntry(
        [&] {
            InStatement(Sqlca, Block,
                        [&](SqlcaImage& sqlca, BlockImage& block, Environment& environment) {
                            // Taken over as in KSSQLEXECDIRECT, so each fetch needs a
                            // KSSQLBEGINSTMT of its own. No text is classified here.
                            std::unique_ptr<CallContext> context = std::move(environment.context);
                            Run run(sqlca, block, environment, *context);
                            FetchCursor(run);
                        });
        },
        ReportToSqlca(Sqlca, Block));
    return 0;
}

int KSSQLGETENV(unsigned char* Sqlca, unsigned char* Block) {
    if (Sqlca == nullptr || Block == nullptr) {
        return 0;
    }
    ks::GuardVoidEntry(
        [&] {
            BlockImage& block = BlockOf(Block);
            // InStatement is left out on purpose of the result: the handle can be asked for
            // without a begun statement, and also after one that failed.
            Environment* environment = GetEnvironment(SqlcaOf(Sqlca), block);
            if (environment != nullptr) {
                // With no current connection the program gets a null handle and no error.
                PutPointer(block.hdbc, environment->current != nullptr
                                           ? environment->current->connection
                                           : nullptr);
            }
        },
        ReportToSqlca(Sqlca, Block));
    return 0;
}

int KSSQLEXITPROC() {
    // There is no SQLCA to answer in, so the guard gets no reporter.
    ks::GuardVoidEntry([] { EndEnvironment(); });
    return 0;
}

int KSSQLGETEXITPROC(unsigned char* Item) {
    ks::GuardVoidEntry([&] {
        if (Item != nullptr) {
            int (*exit_procedure)() = &KSSQLEXITPROC;
            // Copied as bytes, so Item needs no alignment, but it must have room for a whole
            // function pointer: 4 bytes in a 32-bit process.
            std::memcpy(Item, &exit_procedure, sizeof exit_procedure);
        }
    });
    return 0;
}
