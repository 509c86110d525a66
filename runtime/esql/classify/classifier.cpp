// The statement classifier: a statement text scanned into its kind, names, texts and markers.
#include <memory>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/dbc/sqllexer/lexer.h"
#include "lib/dbc/messages/msgqueue.h"
#include "runtime/esql/classify/classification.h"

namespace ks::esql {

namespace {

// Turns one statement text into a Classification in a single forward pass that looks at one token
// at a time. Classify builds a Parser, and Run reads the first token and hands over to the method
// for that keyword, which moves on through Next, Skip and Expect and fills result_. The parsing
// methods return no success or failure: errors go to the caller's queue while parsing continues,
// and Run asks the queue at the end whether to give the result. Tokens left over behind a complete
// statement count as an error too.
enum Word {
    kAll = 100,
    kAs = 101,
    kClose = 102,
    kConnect = 103,
    kConnection = 104,  // not in the table: SET has no form that completes
    kCommit = 105,
    kDescribe = 106,
    kDescriptor = 107,
    kDisconnect = 108,
    kExecute = 109,
    kFor = 110,
    kFrom = 111,
    kImmediate = 112,
    kInput = 113,
    kInsert = 114,
    kInto = 115,
    kOpen = 116,
    kOutput = 117,
    kPrepare = 118,
    kRollback = 119,
    kSelect = 120,
    kSet = 121,
    kTo = 122,
    kUsing = 123,
    kWork = 124,
};

// The scan is given this table without a count; the empty entry closes it and has to stay last.
const DBCKEYWORD_S kWords[] = {
    {"ALL", kAll},           {"AS", kAs},
    {"CLOSE", kClose},       {"CONNECT", kConnect},
    {"COMMIT", kCommit},     {"DESCRIBE", kDescribe},
    {"DESCRIPTOR", kDescriptor}, {"DISCONNECT", kDisconnect},
    {"EXECUTE", kExecute},   {"FOR", kFor},
    {"FROM", kFrom},         {"IMMEDIATE", kImmediate},
    {"INPUT", kInput},       {"INSERT", kInsert},
    {"INTO", kInto},         {"OPEN", kOpen},
    {"OUTPUT", kOutput},     {"PREPARE", kPrepare},
    {"ROLLBACK", kRollback}, {"SELECT", kSelect},
    {"SET", kSet},           {"TO", kTo},
    {"USING", kUsing},       {"WORK", kWork},
    {"", 0},
};

constexpr DBCLEN kTokenCapacity = 255;

// For "AB  " the last non-blank is at 1, so the text is cut from 2. A text of blanks only, or an
// empty one, gives npos, and npos + 1 wraps to 0, which empties it.
std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// One classification run: the scan, its current token and the result.
class Parser {
  public:
    Parser(DBCHANDLE queue, std::string_view text)
        : queue_(queue), heap_(ks_hpcreate(2048)), buffer_(kTokenCapacity, '\0') {
        // The token writes into buffer_, so buffer_ must keep its size and place as long as the
        // scan runs.
        token_ = {DBC_TOKEN_END, 0, 0, 0, kTokenCapacity, buffer_.data()};
        if (heap_ != nullptr) {
            scan_ = DBCScanSqlS(queue_, heap_, kWords, nullptr, text.data(),
                                static_cast<DBCLEN>(text.size()));
        }
        if (scan_ != nullptr) {
            DBCSetScanAttrS(scan_, DBC_SCAN_ATTR_KEEP_CASE, 1);
        } else {
            // A heap that could not be made ends here as well, since scan_ then stays null. Run
            // tests scan_ before it reads a token.
            DBCRegisterMsgCodeS(queue_, DBC_ERROR);
        }
    }
    ~Parser() {
        // Closed before the heap goes, because the scan was opened on that heap.
        DBCScanCloseS(queue_, scan_);
        if (heap_ != nullptr) {
            ks_hpdestroy(heap_);
        }
    }
    // A copy would hold the same scan and heap and release them a second time, and its token would
    // still point into the first parser's buffer.
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    std::optional<Classification> Run();

  private:
    void Next() { DBCGetSqlTokenS(queue_, scan_, &token_); }
    int Type() const { return token_.type; }
    std::string Text() const { return std::string(token_.string, token_.cstring); }
    // Keyword codes and the DBC_TOKEN_ values share the token's type field, so Is, Skip and Expect
    // take either.
    bool Is(int type) const { return token_.type == type; }
    bool IsName() const {
        return Is(DBC_TOKEN_IDENTIFIER) || Is(DBC_TOKEN_DELIMITED_IDENTIFIER);
    }
    // Skips the token when it is of `type`.
    bool Skip(int type) {
        if (!Is(type)) {
            return false;
        }
        Next();
        return true;
    }
    void Expect(int type) { DBCConsumeTokenS(queue_, scan_, &token_, type); }
    // Expect takes a single type, so a delimited name is let through here first.
    void ExpectName() {
        if (IsName()) {
            Next();
        } else {
            Expect(DBC_TOKEN_IDENTIFIER);
        }
    }
    // Registers the error without moving on, so the caller carries on at the same token. Texts
    // ending in "before: " are completed by that token; the others pass false.
    void Missing(const char* what, bool with_token = true) {
        DBCRegisterMsgS(queue_, "42000", -1, DBC_ERROR, what, with_token ? token_.string : nullptr);
    }
    // A required name, trailing blanks removed.
    std::optional<std::string> Name(const char* missing) {
        if (!IsName()) {
            Missing(missing);
            return std::nullopt;
        }
        std::string name = TrimRight(Text());
        Next();
        return name;
    }
    int Markers();
    void Close();
    void EndOfWork();
    void Connect();
    void Describe();
    void Disconnect();
    void Execute();
    void Open();
    void Prepare();
    void Select();
    void AppendToken(std::string& out) const;

    DBCHANDLE queue_;
    KSHEAP heap_;
    std::string buffer_;
    DBCHANDLE scan_ = nullptr;
    DBCTOKEN_S token_{};
    Classification result_;
};

// "?, ?, ?" gives 3: one marker is required, and each comma calls for another.
int Parser::Markers() {
    int count = 0;
    Expect(DBC_TOKEN_QUESTION);
    ++count;
    while (Skip(DBC_TOKEN_COMMA)) {
        Expect(DBC_TOKEN_QUESTION);
        ++count;
    }
    return count;
}

void Parser::Close() {
    result_.kind = StatementKind::kClose;
    Next();
    result_.first = Name("Cursorname missing before: ");
}

// Shared by COMMIT and ROLLBACK, whose kind Run has set already; the word WORK may be left out.
void Parser::EndOfWork() {
    Next();
    Skip(kWork);
}

// TO and AS may be left out, the two values may not. "CONNECT TO 'src' AS ?" gives first = "src"
// and leaves second absent, which tells the executor that a marker stands there.
void Parser::Connect() {
    result_.kind = StatementKind::kConnect;
    Next();
    Skip(kTo);
    if (Is(DBC_TOKEN_CHARACTER_LITERAL)) {
        result_.first = TrimRight(Text());
        Next();
    } else if (!Skip(DBC_TOKEN_QUESTION)) {
        Missing("Data source specification missing before: ");
    }
    Skip(kAs);
    if (IsName()) {
        result_.second = TrimRight(Text());
        Next();
    } else if (!Skip(DBC_TOKEN_QUESTION)) {
        Missing("Connection name missing before: ");
    }
}

// "DESCRIBE INPUT FOR s1 INTO d" gives kInput and first = "s1". Without a choice word the default
// kOutput stays, and FOR is then not accepted.
void Parser::Describe() {
    result_.kind = StatementKind::kDescribe;
    Next();
    if (Is(kAll) || Is(kInput) || Is(kOutput)) {
        result_.choice = Is(kAll)     ? DescribeChoice::kAll
                         : Is(kInput) ? DescribeChoice::kInput
                                      : DescribeChoice::kOutput;
        Next();
        Skip(kFor);
    }
    result_.first = Name("Statement name missing before: ");
    Expect(kInto);
    // The descriptor's name has to be there but is not kept in the result.
    ExpectName();
}

void Parser::Disconnect() {
    result_.kind = StatementKind::kDisconnect;
    Next();
    Skip(kFrom);
    if (IsName()) {
        result_.first = TrimRight(Text());
        Next();
    } else if (!Skip(DBC_TOKEN_QUESTION)) {
        // Keeps two cases apart that both leave first absent: "DISCONNECT ?" has no_name false, a
        // bare "DISCONNECT" has it true.
        result_.no_name = true;
    }
}

void Parser::Execute() {
    Next();
    if (Skip(kImmediate)) {
        result_.kind = StatementKind::kExecuteImmediate;
        if (Is(DBC_TOKEN_CHARACTER_LITERAL)) {
            // Taken as it stands: unlike names, a statement text keeps its trailing blanks.
            result_.first = Text();
            Next();
        } else if (!Skip(DBC_TOKEN_QUESTION)) {
            Missing("Statement missing in EXECUTE IMMEDIATE", false);
        }
        return;
    }
    result_.kind = StatementKind::kExecute;
    result_.first = Name("Statement name missing before: ");
    if (Skip(kUsing)) {
        // With a descriptor count stays 0; "EXECUTE s1 USING ?, ?" gives 2.
        if (Skip(kDescriptor)) {
            ExpectName();
        } else {
            result_.count = Markers();
        }
    }
}

void Parser::Open() {
    result_.kind = StatementKind::kOpen;
    Next();
    result_.first = Name("Cursorname missing before: ");
    if (Skip(kUsing)) {
        if (Skip(kDescriptor)) {
            ExpectName();
        } else {
            result_.count = Markers();
        }
    }
}

void Parser::Prepare() {
    result_.kind = StatementKind::kPrepare;
    Next();
    result_.first = Name("Statement name missing before: ");
    if (Skip(kInto)) {
        ExpectName();
    }
    Expect(kFrom);
    // "PREPARE s1 FROM ?" leaves second absent, so the text has to come from the bound parameter.
    if (Is(DBC_TOKEN_CHARACTER_LITERAL)) {
        result_.second = Text();
        Next();
    } else if (!Skip(DBC_TOKEN_QUESTION)) {
        Missing("No statement to prepare", false);
    }
}

// A token as it stood in the source: literals and delimited names with
// their quotes, a quote inside doubled.
void Parser::AppendToken(std::string& out) const {
    // One blank is written however wide the gap was, and none where the tokens touched, so "t.a"
    // stays together.
    if (token_.flags & DBC_TOKEN_FLAG_SPACE_BEFORE) {
        out += ' ';
    }
    char quote = Is(DBC_TOKEN_CHARACTER_LITERAL)                   ? '\''
                 : (token_.flags & DBC_TOKEN_FLAG_DELIMITED) != 0 ? '"'
                                                                   : '\0';
    if (quote == '\0') {
        out += Text();
        return;
    }
    out += quote;
    // The text it's of a literal comes out as 'it''s', which reads back as the same literal.
    for (char c : Text()) {
        out += c;
        if (c == quote) {
            out += quote;
        }
    }
    out += quote;
}

// Takes the INTO part out of a singleton SELECT: "SELECT a, b INTO ?, ? FROM t" becomes "SELECT a,
// b FROM t" with count 2. INTO is looked for only ahead of the first FROM; a SELECT without it
// there is an ordinary statement and keeps the kind kOther.
void Parser::Select() {
    std::string rebuilt = "SELECT";
    std::string word = Text();
    Next();
    while (!Is(DBC_TOKEN_END) && !Is(kInto) && !Is(kFrom)) {
        AppendToken(rebuilt);
        Next();
    }
    if (!Skip(kInto)) {
        result_.first = std::move(word);
        // The rest was not read; marking the token as the end keeps Run from reporting it as left
        // over.
        token_.type = DBC_TOKEN_END;
        return;
    }
    result_.kind = StatementKind::kSelectInto;
    result_.count = Markers();
    while (!Is(DBC_TOKEN_END)) {
        AppendToken(rebuilt);
        Next();
    }
    result_.first = std::move(rebuilt);
}

std::optional<Classification> Parser::Run() {
    if (scan_ == nullptr) {
        return std::nullopt;
    }
    Next();
    switch (Type()) {
        case kClose:
            Close();
            break;
        case kConnect:
            Connect();
            break;
        case kCommit:
            result_.kind = StatementKind::kCommit;
            EndOfWork();
            break;
        case kRollback:
            result_.kind = StatementKind::kRollback;
            EndOfWork();
            break;
        case kDescribe:
            Describe();
            break;
        case kDisconnect:
            Disconnect();
            break;
        case kExecute:
            Execute();
            break;
        case kOpen:
            Open();
            break;
        case kPrepare:
            Prepare();
            break;
        case kSelect:
            Select();
            break;
        case kSet:
            // SET and the word it sets, then a keyword the table lacks.
            result_.kind = StatementKind::kSet;
            Next();
            Next();
            Expect(kConnection);
            break;
        default:
            result_.kind = StatementKind::kOther;
            // An empty text has its end as first token, and first then stays absent.
            if (!Is(DBC_TOKEN_END)) {
                result_.first = Text();
            }
            token_.type = DBC_TOKEN_END;
            break;
    }
    if (!Is(DBC_TOKEN_END)) {
        DBCRegisterMsgS(queue_, "42000", -1, DBC_ERROR,
                        "End of statement found before end of source");
    }
    // The one place where errors registered along the way turn into a missing result, so a
    // half-filled result_ does not get out.
    if (DBCGetMsgCodeS(queue_) == DBC_ERROR) {
        return std::nullopt;
    }
    return std::move(result_);
}

}  // namespace

// The parser lives for this call only. The result owns its strings, so it outlasts the scan, the
// heap and `text`.
std::optional<Classification> Classify(DBCHANDLE queue, std::string_view text) {
    Parser parser(queue, text);
    return parser.Run();
}

}  // namespace ks::esql
