// Feeds arbitrary arguments to the scalar functions and to LIKE.
//
// Byte 0 chooses the work: below 128 a scalar function, whose code is byte 1,
// selector byte 2 and argument count byte 3 (up to 4); each argument is a
// type byte and its data (integer 4 bytes, double 8, text and bytes a length
// byte and that many bytes, date and time 6, timestamp 16). From 128 on, LIKE:
// byte 1 is the escape character (0: none), then the expression's length
// byte and bytes, then the pattern; its answer must be that of a plain
// dynamic-programming matcher. Any memory error, undefined behaviour or
// broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/base/text/charcase.h"
#include "lib/base/memory/heap.h"
#include "lib/base/text/whitespace.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/valueop.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Take(void* out, std::size_t n) {
        if (size_ - at_ < n) {
            return false;
        }
        std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }
    std::uint8_t Byte() {
        std::uint8_t b = 0;
        Take(&b, 1);
        return b;
    }
    // A length byte and that many bytes (fewer at the end of the input).
    std::string_view Text() {
        std::size_t n = Byte();
        n = n < size_ - at_ ? n : size_ - at_;
        std::string_view text(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return text;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

DBCVALUE Argument(Input& in) {
    DBCVALUE v{};
    v.type = in.Byte() % 12;
    switch (v.type) {
        case DBC_VALUE_INTEGER:
            in.Take(&v.data.i, sizeof v.data.i);
            break;
        case DBC_VALUE_DOUBLE:
            in.Take(&v.data.f, sizeof v.data.f);
            break;
        case DBC_VALUE_CHAR:
        case DBC_VALUE_BINARY: {
            std::string_view text = in.Text();
            v.data.string.data = const_cast<char*>(text.data());
            v.data.string.length = static_cast<DBCLEN>(text.size());
            break;
        }
        case DBC_VALUE_DATE:
            in.Take(&v.data.d, sizeof v.data.d);
            break;
        case DBC_VALUE_TIME:
            in.Take(&v.data.t, sizeof v.data.t);
            break;
        case DBC_VALUE_TIMESTAMP:
            in.Take(&v.data.ts, sizeof v.data.ts);
            break;
        case 8:
            v.type = DBC_VALUE_NO_DATA;
            break;
        default:
            v.type = DBC_VALUE_NULL;
            break;
    }
    return v;
}

void Scalar(Input& in) {
    int code = in.Byte();
    int selector = in.Byte();
    std::size_t count = in.Byte() % 5;
    std::vector<DBCVALUE> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(Argument(in));
    }
    std::vector<const DBCVALUE*> args;
    for (const DBCVALUE& v : values) {
        args.push_back(&v);
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    KSHEAP heap = ks_hpcreate(4096);
    const DBCTIMESTAMP now{2024, 3, 15, 10, 20, 30, 500000000};
    DBCVALUE result{};
    ks::sql::Function(queue, heap, code, &now, selector, args, &result);
    if (result.type == DBC_VALUE_CHAR || result.type == DBC_VALUE_BINARY) {
        DBCLEN length = result.data.string.length;
        Require(length >= 0 && static_cast<std::size_t>(length) <= ks::sql::kMaxResultLength);
        Require(length == 0 || result.data.string.data != nullptr);
        volatile char sink = 0;
        for (DBCLEN i = 0; i < length; ++i) {
            sink = static_cast<char>(sink ^ result.data.string.data[i]);
        }
    }
    ks_hpdestroy(heap);
    DBCDestroyMsgQueueS(queue);
}

// LIKE by dynamic programming over (expression prefix, pattern prefix).
bool Reference(std::string_view e, std::string_view p, std::optional<char> escape) {
    struct Token {
        bool percent;
        bool any;
        char c;
    };
    std::vector<Token> tokens;
    for (std::size_t j = 0; j < p.size(); ++j) {
        if (escape && p[j] == *escape) {
            if (++j == p.size()) {
                return false;
            }
            tokens.push_back({false, false, p[j]});
        } else {
            tokens.push_back({p[j] == '%', p[j] == '_', p[j]});
        }
    }
    std::size_t n = e.size();
    std::size_t m = tokens.size();
    std::vector<std::vector<bool>> dp(n + 1, std::vector<bool>(m + 1, false));
    dp[0][0] = true;
    for (std::size_t i = 0; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const Token& t = tokens[j - 1];
            if (t.percent) {
                dp[i][j] = dp[i][j - 1] || (i > 0 && dp[i - 1][j]);
            } else if (i > 0) {
                bool same = t.any || ks::text::ToUpper(t.c) == ks::text::ToUpper(e[i - 1]);
                dp[i][j] = same && dp[i - 1][j - 1];
            }
        }
    }
    // The expression may end anywhere in its trailing white space.
    for (std::size_t k = n + 1; k-- > 0;) {
        if (dp[k][m]) {
            return true;
        }
        if (k == 0 || !ks::text::IsWhiteSpace(e[k - 1])) {
            break;
        }
    }
    return false;
}

void Like(Input& in) {
    char escape = static_cast<char>(in.Byte());
    std::string_view expression = in.Text();
    std::string_view pattern = in.Text();
    DBCVALUE e{};
    e.type = DBC_VALUE_CHAR;
    e.data.string.data = const_cast<char*>(expression.data());
    e.data.string.length = static_cast<DBCLEN>(expression.size());
    DBCVALUE p = e;
    p.data.string.data = const_cast<char*>(pattern.data());
    p.data.string.length = static_cast<DBCLEN>(pattern.size());
    DBCVALUE x = e;
    x.data.string.data = &escape;
    x.data.string.length = 1;
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    DBCBOOL answer = DBCLikeS(queue, &e, &p, escape != 0 ? &x : nullptr);
    DBCDestroyMsgQueueS(queue);
    std::optional<char> esc;
    if (escape != 0) {
        esc = escape;
    }
    bool expected = Reference(expression, pattern, esc);
    Require(answer == (expected ? DBC_BOOL_TRUE : DBC_BOOL_FALSE));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    if (in.Byte() < 128) {
        Scalar(in);
    } else {
        Like(in);
    }
    return 0;
}
