// The COBOL source reader: source formats, directives, tabs and continuation lines.
#include "generator/schema/copybook/cbl_reader.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "generator/schema/copybook/source_file.h"

namespace ks::cobol {
namespace {

struct FormatColumns {
    size_t indicator;   // index of the indicator column
    size_t first_text;  // index of the first column of the text area
    size_t last_text;   // index of the last column of the text area
};

FormatColumns ColumnsOf(int32_t format) {
    switch (format) {
        case CBL_FORMAT_FIXED74:
            return {0, 1, 65};
        case CBL_FORMAT_FREE:
            return {0, 0, std::string::npos};
        default:
            return {6, 7, 71};
    }
}

bool IsFixed(int32_t format) {
    return format != CBL_FORMAT_FREE;
}

void ExpandTabs(const std::string& raw, int32_t tab_width, std::string& out) {
    out.clear();
    const size_t width = static_cast<size_t>(tab_width);
    for (char c : raw) {
        if (c == '\t') {
            out.append(width - out.size() % width, ' ');
        } else {
            // A NUL byte would read as the end of the input.
            out.push_back(c == '\0' ? ' ' : c);
        }
    }
}

// The next blank-delimited word of `text` from `pos`, upper-cased, with
// quotes, parentheses and "=" taken as blanks.
std::string NextDirectiveWord(std::string_view text, size_t& pos) {
    auto is_gap = [](char c) {
        return IsSpace(c) || c == '"' || c == '\'' || c == '(' || c == ')' || c == '=';
    };
    while (pos < text.size() && is_gap(text[pos])) {
        ++pos;
    }
    std::string word;
    while (pos < text.size() && !is_gap(text[pos])) {
        word.push_back(static_cast<char>(ToUpper(static_cast<unsigned char>(text[pos]))));
        ++pos;
    }
    return word;
}

// ">>SOURCE [FORMAT] [IS] FREE|FIXED" and "$SET SOURCEFORMAT"FREE"" switch
// the format of the rest of the file; other directives are only dropped.
void ApplyDirective(CBLREADER* r, std::string_view text) {
    size_t pos = 0;
    std::string word = NextDirectiveWord(text, pos);
    bool source_format = false;
    if (word == ">>SOURCE") {
        source_format = true;
    } else if (word == "$SET") {
        while (!(word = NextDirectiveWord(text, pos)).empty()) {
            if (word == "SOURCEFORMAT") {
                source_format = true;
                break;
            }
        }
    }
    if (!source_format) {
        return;
    }
    while (!(word = NextDirectiveWord(text, pos)).empty()) {
        if (word == "FORMAT" || word == "IS") {
            continue;
        }
        if (word == "FREE") {
            r->format = CBL_FORMAT_FREE;
        } else if (word == "FIXED" || word == "VARIABLE") {
            r->format = CBL_FORMAT_FIXED80;
        }
        return;
    }
}

size_t FirstNonBlank(const std::string& line, size_t from, size_t last) {
    for (size_t i = from; i <= last; ++i) {
        if (line[i] != ' ') {
            return i;
        }
    }
    return std::string::npos;
}

// Reads lines until one brings text; false at the end of the stream.
bool ReadTextLine(CBLREADER* r) {
    std::string raw;
    for (;;) {
        if (!ReadSourceLine(r->stream, raw)) {
            r->at_end = true;
            return false;
        }
        ++r->line_number;
        ExpandTabs(raw, r->tab_width, r->line);
        const FormatColumns cols = ColumnsOf(r->format);
        if (r->line.size() <= cols.first_text) {
            continue;  // an empty line, or sequence numbers only
        }
        // Blanks at the end of the text area only separate; a continued
        // word goes on right after the last non-blank character.
        const size_t last = r->line.find_last_not_of(' ', cols.last_text);
        if (last == std::string::npos || last < cols.first_text) {
            continue;
        }
        bool continuation = false;
        if (IsFixed(r->format)) {
            const char indicator = r->line[cols.indicator];
            if (indicator == '$' || r->line.compare(cols.indicator, 2, ">>") == 0) {
                ApplyDirective(r, std::string_view(r->line).substr(cols.indicator));
                continue;
            }
            if (indicator == '-') {
                continuation = true;
            } else if (indicator != ' ') {
                continue;  // comment, page eject or debug line
            }
        } else if (r->line[0] == '*' || r->line[0] == '$') {
            if (r->line[0] == '$') {
                ApplyDirective(r, r->line);
            }
            continue;
        }
        const size_t text_start = FirstNonBlank(r->line, cols.first_text, last);
        if (text_start == std::string::npos) {
            continue;  // nothing in the text area
        }
        if (r->line.compare(text_start, 2, ">>") == 0) {
            ApplyDirective(r, std::string_view(r->line).substr(text_start, last + 1 - text_start));
            continue;
        }
        r->pending_blanks = 0;
        if (continuation) {
            // The continued text resumes at the first non-blank character
            // after the indicator; a continued literal resumes after the
            // quote that stands there, and the line it continues counts as
            // filled with blanks up to the end of its text area.
            r->pos = text_start;
            if (r->literal_quote != 0) {
                const char c = r->line[text_start];
                if (c == '"' || c == '\'') {
                    r->literal_quote = c;
                    ++r->pos;
                } else {
                    ReaderMessage(r, r->line_number,
                                  "continuation line of a literal does not begin with a quote");
                }
                if (cols.last_text != std::string::npos &&
                    r->previous_last_index < cols.last_text) {
                    r->pending_blanks = cols.last_text - r->previous_last_index;
                }
            }
        } else {
            if (r->literal_quote != 0) {
                r->literal_broken = true;
            }
            r->pos = cols.first_text;
            r->pending_blanks = 1;  // every line begins with a separator
        }
        r->last_index = last;
        r->previous_last_index = last;
        return true;
    }
}

}  // namespace

std::string UpperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(ToUpper(static_cast<unsigned char>(c)));
    }
    return text;
}

void ReaderMessage(const CBLREADER* reader, int32_t line, std::string text) {
    if (reader != nullptr && reader->diagnostics != nullptr) {
        reader->diagnostics->report(reader->name ? *reader->name : std::string(), line,
                                    std::move(text));
    }
}

ReaderPtr CreatePreparedReader(std::string text, std::vector<int32_t> lines,
                               std::shared_ptr<const std::string> name) {
    ReaderPtr reader(new (std::nothrow) CBLREADER);
    if (reader) {
        reader->name = std::move(name);
        reader->prepared = true;
        reader->prepared_text = std::move(text);
        reader->prepared_lines = std::move(lines);
        reader->prepared_lines.resize(reader->prepared_text.size(), 0);
    }
    return reader;
}

}  // namespace ks::cobol

using namespace ks::cobol;

CBLREADER* CblCreateReader(KSHANDLE stream, std::string_view file_name) {
    CBLREADER* reader = new (std::nothrow) CBLREADER;
    if (reader != nullptr) {
        reader->stream = stream;
        try {
            reader->name = std::make_shared<const std::string>(file_name);
        } catch (const std::bad_alloc&) {
            delete reader;
            return nullptr;
        }
    }
    return reader;
}

void CblFreeReader(CBLREADER* reader) {
    delete reader;
}

void CblSetReaderOption(CBLREADER* reader, int32_t option, int32_t value) {
    if (reader == nullptr) {
        return;
    }
    switch (option) {
        case CBL_READER_FORMAT:
            if (value == CBL_FORMAT_FIXED80 || value == CBL_FORMAT_FIXED74 ||
                value == CBL_FORMAT_FREE) {
                reader->format = value;
            }
            break;
        case CBL_READER_TAB_WIDTH:
            // A tab wider than a free-format line would be of no use.
            if (value > 0 && value <= 256) {
                reader->tab_width = value;
            }
            break;
        case CBL_READER_DECIMAL_POINT:
            if (value > ' ' && value < 127) {
                reader->decimal_point = static_cast<char>(value);
            }
            break;
        default:
            break;
    }
}

int CblNextChar(CBLREADER* r) {
    if (r == nullptr) {
        return 0;
    }
    if (!r->pushed_back.empty()) {
        const auto [c, line] = r->pushed_back.back();
        r->pushed_back.pop_back();
        r->char_line = line;
        return c;
    }
    if (r->prepared) {
        if (r->prepared_pos >= r->prepared_text.size()) {
            r->at_end = true;
            return 0;
        }
        r->char_line = r->prepared_lines[r->prepared_pos];
        const int c = static_cast<unsigned char>(r->prepared_text[r->prepared_pos++]);
        return c == 0 ? ' ' : c;
    }
    if (r->at_end || r->stream == nullptr) {
        return 0;
    }
    for (;;) {
        if (!r->in_line) {
            if (!ReadTextLine(r)) {
                return 0;
            }
            r->in_line = true;
        }
        if (r->pending_blanks > 0) {
            --r->pending_blanks;
            r->char_line = r->line_number;
            return ' ';
        }
        if (r->pos > r->last_index) {
            r->in_line = false;
            continue;
        }
        const char c = r->line[r->pos];
        if (c == '*' && r->literal_quote == 0 && r->pos < r->last_index &&
            r->line[r->pos + 1] == '>') {
            r->in_line = false;  // a floating comment ends the line
            continue;
        }
        ++r->pos;
        r->char_line = r->line_number;
        return static_cast<unsigned char>(c);
    }
}

void CblPushBack(CBLREADER* r, int c) {
    if (r == nullptr || c == 0 || r->pushed_back.size() >= kPushBackLimit) {
        return;
    }
    r->pushed_back.emplace_back(c, r->char_line);
}
