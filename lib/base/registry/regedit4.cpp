// The REGEDIT4 text format: parsing a document into a hive's tree and writing a tree as one.
#include "lib/base/registry/regedit4.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ks::reg {
namespace {

// Turns REGEDIT4 text into changes to a KeyNode tree, and a tree back into text. Parser splits the
// text into lines; a section line picks the current key, and the value lines after it act on that
// key until the next section. Changes are made as lines are read, so those before a failing line
// stay in the tree. Writing walks the tree recursively, each key before its subkeys, and picks for
// each value the plainest form that keeps its type and bytes.
constexpr std::string_view kHeader = "REGEDIT4";
// regedit keeps its lines within 80 columns, continuation backslash included.
constexpr size_t kLineWidth = 80;
constexpr std::string_view kContinuationIndent = "  ";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}

// Also drops the '\r' that stays at the end of a line when a text with CRLF line ends is split at
// '\n'.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// 1 to `max_digits` hexadecimal digits, nothing else.
std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t max_digits) {
    if (s.empty() || s.size() > max_digits) {
        return std::nullopt;
    }
    uint32_t n = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        // Each digit shifts the earlier ones up by four bits: "1a" gives 1, then 0x1a. The
        // callers' limit of 8 digits keeps the number within 32 bits.
        n = n << 4 | static_cast<uint32_t>(d);
    }
    return n;
}

// Ignores case, since NamesEqual does: "DWORD:" and "Hex:" are accepted too.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

class Parser {
  public:
    // The lines are views into `text`, which must outlive the parser. A '\n' at the very end
    // starts no further line, and a last line without one is still kept.
    Parser(std::string_view text, Hive hive, KeyNode& root) : hive_(hive), root_(root) {
        while (!text.empty()) {
            size_t end = text.find('\n');
            lines_.push_back(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
    }

    std::optional<Regedit4Error> Run() {
        if (lines_.empty()) {
            return std::nullopt;
        }
        // Unlike the prefixes of values, the header is compared with regard to case, and only
        // blanks or a '\r' may follow it.
        if (TrimRight(lines_[0]) != kHeader) {
            return Fail("the first line must be \"REGEDIT4\"");
        }
        // The counter is a member because HexBytes moves it over continuation lines; the loop then
        // goes on after the last line used, and Fail reports the line that was really being read.
        for (line_ = 1; line_ < lines_.size(); ++line_) {
            std::string_view line = Trim(lines_[line_]);
            std::optional<std::string> failure;
            if (line.empty() || line.front() == ';') {
                continue;
            } else if (line.front() == '[') {
                failure = Section(line);
            } else if (line.front() == '"' || line.front() == '@') {
                failure = ValueLine(line);
            } else {
                failure = "a key section or a value expected";
            }
            if (failure) {
                return Fail(std::move(*failure));
            }
        }
        return std::nullopt;
    }

  private:
    Regedit4Error Fail(std::string reason) const { return {line_ + 1, std::move(reason)}; }

    std::optional<std::string> Section(std::string_view line) {
        // A lone "[" fails here as well, so the line has at least two characters when both
        // brackets are cut off below.
        if (line.back() != ']') {
            return "a key section must end with \"]\"";
        }
        std::string_view full = line.substr(1, line.size() - 2);
        bool remove = !full.empty() && full.front() == '-';
        if (remove) {
            full.remove_prefix(1);
        }
        std::string_view hive_name = HiveName(hive_);
        size_t root_end = full.find('\\');
        // For "HKEY_LOCAL_MACHINE\SOFTWARE" `root_end` is 18 and "SOFTWARE" is left as the key.
        // Without a backslash the whole text is compared and the key is empty, meaning the root.
        if (!NamesEqual(full.substr(0, root_end), hive_name)) {
            return "the key \"" + std::string(full) + "\" is not in " + std::string(hive_name);
        }
        std::string_view key =
            root_end == std::string_view::npos ? std::string_view() : full.substr(root_end + 1);
        auto path = SplitKeyPath(hive_, key);
        if (!path.ok()) {
            return path.message;
        }
        // Cleared before a deletion, because the erased subtree may contain the node it points to.
        // Values that follow a "[-KEY]" section are therefore refused until another section names
        // a key.
        current_ = nullptr;
        if (!remove) {
            bool created = false;
            current_ = &root_.Make(path.value, created);
            return std::nullopt;
        }
        if (path.value.empty()) {
            return "the root of the hive cannot be deleted";
        }
        std::span<const std::string_view> names(path.value);
        // Deleting needs the parent, since that is where the child is held. When the parent does
        // not exist there is nothing to delete, and the section still succeeds.
        if (KeyNode* parent = root_.Find(names.first(names.size() - 1))) {
            parent->subkeys.erase(std::string(names.back()));
        }
        return std::nullopt;
    }

    // Reads a quoted text at the start of `s` (opening quote included) and
    // leaves `s` after its closing quote.
    std::optional<std::string> Quoted(std::string_view& s, std::string& text) {
        for (size_t i = 1; i < s.size(); ++i) {
            if (s[i] == '"') {
                s.remove_prefix(i + 1);
                return std::nullopt;
            }
            if (s[i] == '\\') {
                if (i + 1 == s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
                    return "a backslash in quotes must come before \\ or \"";
                }
                // Steps over the backslash so that the next character is copied as it stands and
                // an escaped quote does not end the text: "a\"b" in the file yields a"b.
                ++i;
            }
            text.push_back(s[i]);
        }
        return "the closing quote is missing";
    }

    std::optional<std::string> ValueLine(std::string_view line) {
        if (current_ == nullptr) {
            return "a value must follow the section of its key";
        }
        Value value;
        // For "@" the name stays empty, which is how the key's default value is named.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (auto failure = Quoted(line, value.name)) {
            return failure;
        }
        line = TrimLeft(line);
        if (line.empty() || line.front() != '=') {
            return "\"=\" expected after the value name";
        }
        line = TrimLeft(line.substr(1));
        if (!line.empty() && line.front() == '"') {
            std::string text;
            if (auto failure = Quoted(line, text)) {
                return failure;
            }
            if (!Trim(line).empty()) {
                return "unexpected text after the closing quote";
            }
            current_->PutValue(Value::String(std::move(value.name), text));
            return std::nullopt;
        }
        // Run has already trimmed the line, so blanks after the "-" do not matter here.
        if (line == "-") {
            current_->EraseValue(value.name);
            return std::nullopt;
        }
        if (StartsWith(line, "dword:")) {
            auto number = ParseHexNumber(Trim(line.substr(6)), 8);
            if (!number) {
                return "a dword needs 1 to 8 hexadecimal digits";
            }
            current_->PutValue(Value::Dword(std::move(value.name), *number));
            return std::nullopt;
        }
        if (StartsWith(line, "hex:")) {
            value.type = kRegBinary;
            line.remove_prefix(4);
        } else if (StartsWith(line, "hex(")) {
            size_t close = line.find(')');
            std::optional<uint32_t> type;
            if (close != std::string_view::npos) {
                type = ParseHexNumber(line.substr(4, close - 4), 8);
            }
            // For "hex(2):25,00" `close` is 5, the type is 2, and cutting 7 characters leaves
            // "25,00". When there is no ")" `type` is empty, and the test stops before it computes
            // with `close`.
            if (!type || close + 1 >= line.size() || line[close + 1] != ':') {
                return "hex(N): expects a hexadecimal type number N";
            }
            value.type = *type;
            line.remove_prefix(close + 2);
        } else {
            return "a value must be \"text\", dword:, hex: or hex(N):";
        }
        // The bytes are gathered in the local value and stored only once the whole list has been
        // read, so a faulty list leaves any value of that name as it was.
        if (auto failure = HexBytes(line, value.data)) {
            return failure;
        }
        current_->PutValue(value);
        return std::nullopt;
    }

    // Bytes as comma-separated hexadecimal pairs, continued on the next line
    // after a trailing backslash.
    std::optional<std::string> HexBytes(std::string_view s, std::vector<uint8_t>& bytes) {
        while (true) {
            s = Trim(s);
            bool continued = !s.empty() && s.back() == '\\';
            if (continued) {
                s = TrimRight(s.substr(0, s.size() - 1));
                // regedit ends a continued line with a comma.
                if (!s.empty() && s.back() == ',') {
                    // With the comma gone, a continued line is read like a final one; otherwise
                    // the check for a missing byte would refuse it.
                    s.remove_suffix(1);
                }
            }
            while (!s.empty()) {
                size_t comma = s.find(',');
                std::string_view item = Trim(s.substr(0, comma));
                // An empty item, as in "01,,02", has no digits and fails here. An empty list never
                // enters the loop, so "hex:" alone is a value without data.
                auto byte = ParseHexNumber(item, 2);
                if (!byte) {
                    return "\"" + std::string(item) + "\" is not a hexadecimal byte";
                }
                bytes.push_back(static_cast<uint8_t>(*byte));
                s.remove_prefix(comma == std::string_view::npos ? s.size() : comma + 1);
                // "01," with no continuation would otherwise end the loop quietly, as nothing is
                // left after its comma.
                if (comma != std::string_view::npos && Trim(s).empty()) {
                    return "a byte is missing after the last comma";
                }
            }
            if (!continued) {
                return std::nullopt;
            }
            // The step back keeps `line_` on the last line, so the error names a line that exists.
            if (++line_ == lines_.size()) {
                --line_;
                return "the hex data goes on past the end of the file";
            }
            s = lines_[line_];
        }
    }

    Hive hive_;
    KeyNode& root_;
    // The key that value lines apply to; null before the first section and after a deleting one.
    KeyNode* current_ = nullptr;
    std::vector<std::string_view> lines_;
    size_t line_ = 0;
};

// The reverse of Parser::Quoted: exactly the two characters that it accepts after a backslash are
// escaped.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

// A REG_SZ can be written as "text" when its data is exactly one line of
// text and its terminating NUL.
bool WritableAsText(const Value& value) {
    if (value.type != kRegSz || value.data.empty() || value.data.back() != 0) {
        return false;
    }
    // The range stops before the last byte, the terminating NUL. A NUL further in, or a line
    // break, sends the value to the hex(1): form, which keeps every byte.
    return std::none_of(value.data.begin(), value.data.end() - 1,
                        [](uint8_t b) { return b == 0 || b == '\r' || b == '\n'; });
}

void AppendValue(std::string& out, const Value& value) {
    size_t line_start = out.size();
    if (value.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name);
    }
    out += '=';
    char buffer[32];
    if (WritableAsText(value)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size() - 1));
    } else if (value.type == kRegDword && value.data.size() == 4) {
        // AsDword has a result here because the condition above makes the same checks. A REG_DWORD
        // of another size is written as hex(4): instead.
        std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(*value.AsDword()));
        out += buffer;
    } else {
        if (value.type == kRegBinary) {
            out += "hex:";
        } else {
            // The type number is hexadecimal, as the parser reads it: REG_QWORD, 11, becomes
            // "hex(b):".
            std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
            out += buffer;
        }
        for (size_t i = 0; i < value.data.size(); ++i) {
            bool last = i + 1 == value.data.size();
            // "xx," and room for the backslash, or the final "xx".
            size_t needed = last ? 2 : 4;
            // The first byte stays beside the name however long that is. A continuation line has 2
            // columns of indent and 3 for each byte: after 25 bytes it is 77 wide, and 4 more
            // would pass 80, so it ends with its backslash at 78.
            if (i > 0 && out.size() - line_start + needed > kLineWidth) {
                out += "\\\n";
                line_start = out.size();
                out += kContinuationIndent;
            }
            std::snprintf(buffer, sizeof buffer, last ? "%02x" : "%02x,",
                          static_cast<unsigned>(value.data[i]));
            out += buffer;
        }
    }
    out += '\n';
}

void AppendKey(std::string& out, const KeyNode& node, std::string& path) {
    // A hive name holds no backslash, so finding one in the path means that this key lies below
    // the root. Such a key gets a section even without values, or it would be lost when the text
    // is read back.
    if (!node.values.empty() || path.find('\\') != std::string::npos) {
        out += '[';
        out += path;
        out += "]\n";
        for (const Value& value : node.values) {
            AppendValue(out, value);
        }
        out += '\n';
    }
    for (const auto& [name, child] : node.subkeys) {
        size_t length = path.size();
        path += '\\';
        path += name;
        AppendKey(out, *child, path);
        // One path buffer serves the whole recursion; cutting it back to the old length removes
        // this child's name before the next sibling is added.
        path.resize(length);
    }
}

}  // namespace

std::optional<Regedit4Error> ParseRegedit4(std::string_view text, Hive hive, KeyNode& root) {
    return Parser(text, hive, root).Run();
}

std::string FormatRegedit4(const KeyNode& root, Hive hive) {
    std::string out(kHeader);
    out += "\n\n";
    std::string path(HiveName(hive));
    AppendKey(out, root, path);
    return out;
}

}  // namespace ks::reg
