// Cutting SQL text into statements.
#include "tools/sqlshell/statementsplit.h"

namespace ks::sqlshell {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

class Splitter {
  public:
    explicit Splitter(std::string_view text) : text_(text) {}

    std::vector<SqlPiece> Split() {
        while (at_ < text_.size()) {
            Step();
        }
        Cut();
        return std::move(pieces_);
    }

  private:
    bool At(std::string_view word) const { return text_.substr(at_, word.size()) == word; }

    void Step() {
        const char c = text_[at_];
        if (c == ';') {
            Cut();
            ++at_;
            return;
        }
        if (At("--(*") || At("*)--")) {
            Content();
            Advance(4);
        } else if (At("--")) {
            while (at_ < text_.size() && text_[at_] != '\n') {
                Advance(1);
            }
        } else if (At("/*")) {
            SkipBlockComment();
        } else if (c == '\'' || c == '"') {
            Content();
            SkipQuoted(c);
        } else {
            if (!IsBlank(c)) {
                Content();
            }
            Advance(1);
        }
    }

    // Comments nest; one left open runs to the end of the text.
    void SkipBlockComment() {
        int depth = 0;
        do {
            if (At("/*")) {
                ++depth;
                Advance(2);
            } else if (At("*/")) {
                --depth;
                Advance(2);
            } else {
                Advance(1);
            }
        } while (depth > 0 && at_ < text_.size());
    }

    // A doubled quote stands for itself.
    void SkipQuoted(char quote) {
        Advance(1);
        while (at_ < text_.size()) {
            if (text_[at_] == quote) {
                Advance(1);
                if (at_ >= text_.size() || text_[at_] != quote) {
                    return;
                }
            }
            Advance(1);
        }
    }

    void Advance(std::size_t count) {
        for (std::size_t i = 0; i < count && at_ < text_.size(); ++i) {
            if (text_[at_++] == '\n') {
                ++line_;
            }
        }
    }

    void Content() {
        if (first_line_ == 0) {
            first_line_ = line_;
            start_ = at_;
        }
    }

    // The statement from its first content to its end, without trailing
    // blanks (a comment before it is left out, one inside it stays).
    void Cut() {
        if (first_line_ != 0) {
            std::string_view piece = text_.substr(start_, at_ - start_);
            while (!piece.empty() && IsBlank(piece.back())) {
                piece.remove_suffix(1);
            }
            pieces_.push_back({std::string(piece), first_line_});
        }
        first_line_ = 0;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t start_ = 0;  // of the statement's first content
    int line_ = 1;
    int first_line_ = 0;  // of the statement's first content, 0 before it
    std::vector<SqlPiece> pieces_;
};

}  // namespace

std::vector<SqlPiece> SplitStatements(std::string_view text) {
    return Splitter(text).Split();
}

}  // namespace ks::sqlshell
