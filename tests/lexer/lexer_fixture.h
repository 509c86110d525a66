// Runs the lexer over a text held in a string stream and collects tokens and
// messages as plain values.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lib/base/containers/stream.h"
#include "lib/base/memory/heap.h"
#include "lib/dbc/sqllexer/keywords.h"
#include "lib/dbc/sqllexer/lexer.h"
#include "tests/support/queue_records.h"

namespace ks::test {

struct Tok {
    int type;
    std::string text;
    bool operator==(const Tok&) const = default;
};

// The token that ends every text.
inline const Tok End{DBC_TOKEN_END, ""};

inline void PrintTo(const Tok& tok, std::ostream* os) {
    *os << "{" << tok.type << ", \"" << tok.text << "\"}";
}

// A message as the tests compare it.
struct Msg {
    std::string state;
    std::int32_t native;
    DBCRETURN code;
    std::string text;
    bool operator==(const Msg&) const = default;
};

inline void PrintTo(const Msg& msg, std::ostream* os) {
    *os << "{" << msg.state << ", " << msg.native << ", " << msg.code << ", \"" << msg.text
        << "\"}";
}

// The lexer's syntax errors: "42000", native 0.
inline Msg Syntax(std::string text) {
    return {"42000", 0, DBC_ERROR, std::move(text)};
}

inline std::vector<Msg> Messages(DBCHANDLE queue) {
    std::vector<Msg> messages;
    for (const QueueRecord& r : DrainQueue(queue)) {
        messages.push_back({r.state, r.native, r.code, r.text});
    }
    return messages;
}

// Keyword environment over the engine's table, freed at the end of the scope.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(const DBCKEYWORD_S* keywords = ks::dbc::kSqlKeywords,
                               const char* reserved = nullptr)
        : env_(DBCScanCreateEnvironmentS(queue_, keywords, reserved)) {}
    ~ScopedEnvironment() { DBCScanFreeEnvironmentS(queue_, env_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    DBCHANDLE get() const { return env_; }

  private:
    ScopedQueue queue_;
    DBCHANDLE env_;
};

// One scan of `text` over a string stream, with its own queue and heap.
class Lexer {
  public:
    explicit Lexer(std::string text, DBCHANDLE env = Environment(), DBCLEN capacity = 256)
        : text_(std::move(text)), buffer_(static_cast<size_t>(capacity), '#') {
        heap_ = ks_hpcreate(4096);
        stream_ = ks_ststring_s(heap_, text_.data(), text_.size());
        scan_ = DBCScanSqlS(queue_, env, heap_, stream_);
        token_ = {-1, 0, 0, 0, capacity, buffer_.data()};
    }
    ~Lexer() {
        DBCScanCloseS(queue_, scan_);
        ks_stclose_s(stream_);
        ks_hpdestroy(heap_);
    }
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // The environment over the engine's keyword table that most tests use.
    static DBCHANDLE Environment() {
        static ScopedEnvironment env;
        return env.get();
    }

    Tok Next(int language = DBC_HOST_LANGUAGE_NONE) {
        last_code_ = DBCGetSqlHostLanguageTokenS(queue_, scan_, &token_, language);
        return Current();
    }
    Tok NextCharacter() {
        last_code_ = DBCGetSqlCharacterS(queue_, scan_, &token_);
        return Current();
    }
    Tok Current() const { return {token_.type, std::string(token_.string, token_.cstring)}; }

    // Every token up to and including the end of the statement.
    std::vector<Tok> All(int language = DBC_HOST_LANGUAGE_NONE) {
        std::vector<Tok> tokens;
        do {
            tokens.push_back(Next(language));
        } while (tokens.back().type != DBC_TOKEN_END && tokens.size() < 10000);
        return tokens;
    }

    std::vector<Msg> Messages() { return ks::test::Messages(queue_); }

    DBCHANDLE queue() const { return queue_; }
    DBCHANDLE scan() const { return scan_; }
    KSHANDLE stream() const { return stream_; }
    DBCTOKEN_S& token() { return token_; }
    DBCRETURN last_code() const { return last_code_; }

  private:
    ScopedQueue queue_;
    std::string text_;
    std::vector<char> buffer_;
    KSHEAP heap_ = nullptr;
    KSHANDLE stream_ = nullptr;
    DBCHANDLE scan_ = nullptr;
    DBCTOKEN_S token_{};
    DBCRETURN last_code_ = DBC_SUCCESS;
};

// A text and what the lexer makes of it: its tokens up to the end token,
// and the messages left in the queue.
struct TokenCase {
    std::string sql;
    std::vector<Tok> tokens;  // the end token follows
    std::vector<Msg> messages{};
};

inline void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.sql;
}

// Reads every token of each case's text (instances in several files).
class TokenStream : public testing::TestWithParam<TokenCase> {};

}  // namespace ks::test
