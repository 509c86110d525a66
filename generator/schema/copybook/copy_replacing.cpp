// COPY ... REPLACING and REPLACE: their phrases read and applied to the text words.
#include "generator/schema/copybook/copy_replacing.h"

#include <cstddef>
#include <string>

namespace ks::cobol {
namespace {

// Reads the phrases of a REPLACING or REPLACE statement into lists of words and rewrites the words
// of a source by them. ReadReplacingClause pulls the statement through StatementWords, which keeps
// track of whether its period has been consumed. ApplyReplacing then collects the words of its
// source, lets ReplacedWords substitute them and joins the result into a text with one line number
// per character, which a prepared reader delivers. Words are compared in upper case, so the names
// tested for here must be given in upper case.
bool IsWord(const TextWord& w, const char* upper) {
    return w.kind == TextWord::kWord && UpperCase(w.text) == upper;
}

// Reads the words of the statement and remembers whether the last one was
// its period.
struct StatementWords {
    CBLREADER* reader;
    bool period_read = false;

    bool next(TextWord& w) {
        const bool got = NextTextWord(reader, w, true);
        // The flag describes the last word read and no earlier one, so a period inside pseudo-text
        // is forgotten as soon as the closing delimiter is read.
        period_read = got && w.kind == TextWord::kPeriod;
        return got;
    }

    // Words up to the closing "==", which is consumed.
    bool PseudoText(std::vector<TextWord>& words) {
        // The opening delimiter has been read already. An empty pseudo-text succeeds with no
        // words; failure means that the input ended first.
        TextWord w;
        while (next(w)) {
            if (w.kind == TextWord::kPseudoTextDelimiter) {
                return true;
            }
            words.push_back(w);
        }
        return false;
    }

    // Operand 1 and the BY after it: pseudo-text, or words up to BY (an
    // identifier may be qualified: A OF B).
    bool ReplacedText(const TextWord& first, std::vector<TextWord>& words) {
        TextWord w;
        if (first.kind == TextWord::kPseudoTextDelimiter) {
            // Pseudo-text has its own end mark, so BY has to be the very next word after it.
            return PseudoText(words) && next(w) && IsWord(w, "BY");
        }
        if (first.kind == TextWord::kPeriod) {
            return false;
        }
        // For A OF B BY C this collects A, OF and B, and consumes BY. A period or the end of the
        // input before BY makes the phrase faulty.
        words.push_back(first);
        while (next(w) && w.kind != TextWord::kPeriod) {
            if (IsWord(w, "BY")) {
                return true;
            }
            words.push_back(w);
        }
        return false;
    }

    // Operand 2: pseudo-text, or one word or literal.
    bool replacement(const TextWord& first, std::vector<TextWord>& words) {
        if (first.kind == TextWord::kPseudoTextDelimiter) {
            return PseudoText(words);
        }
        if (first.kind == TextWord::kPeriod) {
            return false;
        }
        // One word is the whole operand, so in A BY B C BY D the word C begins the next phrase.
        words.push_back(first);
        return true;
    }

    // Passes over the rest of a faulty statement, up to its period.
    void SkipRest() {
        TextWord w;
        // The flag is tested before reading: when the period itself was the fault, reading on
        // would swallow text that follows the statement.
        while (!period_read && next(w)) {
        }
    }
};

bool MatchesAt(const std::vector<TextWord>& text, size_t at, const std::vector<TextWord>& from) {
    // An empty list must not match, as ReplacedWords would then advance by nothing and loop
    // without end.
    if (from.empty() || at + from.size() > text.size()) {
        return false;
    }
    for (size_t i = 0; i < from.size(); ++i) {
        if (!SameTextWord(text[at + i], from[i])) {
            return false;
        }
    }
    return true;
}

// LEADING and TRAILING replace part of one word.
bool ReplacePart(const ReplacingPhrase& phrase, TextWord& word) {
    if (word.kind != TextWord::kWord || phrase.from.size() != 1 || phrase.to.size() > 1) {
        return false;
    }
    // The comparison is done in upper case but the cut is made in the word as written, which works
    // because both have the same length. LEADING OLD BY NEW turns old-Name into NEW-Name.
    const std::string part = UpperCase(phrase.from[0].text);
    const std::string upper = UpperCase(word.text);
    if (part.empty() || upper.size() < part.size()) {
        return false;
    }
    // Without a replacement word the part is simply removed.
    const std::string by = phrase.to.empty() ? std::string() : phrase.to[0].text;
    if (phrase.mode == ReplacingPhrase::kLeading && upper.compare(0, part.size(), part) == 0) {
        word.text = by + word.text.substr(part.size());
        return true;
    }
    if (phrase.mode == ReplacingPhrase::kTrailing &&
        upper.compare(upper.size() - part.size(), part.size(), part) == 0) {
        // TRAILING -IN BY -OUT turns REC-IN into REC-OUT.
        word.text = word.text.substr(0, word.text.size() - part.size()) + by;
        return true;
    }
    return false;
}

// With the phrase ==A B== BY ==B==, the text A B C becomes B C: the position jumps past both
// matched words, and the new B goes straight to the output without being tried against the
// phrases.
std::vector<TextWord> ReplacedWords(const std::vector<TextWord>& text,
                                    const std::vector<ReplacingPhrase>& phrases,
                                    bool until_replace) {
    std::vector<TextWord> out;
    size_t at = 0;
    while (at < text.size()) {
        // Copies the REPLACE word and everything after it, since from there on other phrases may
        // apply.
        if (until_replace && IsWord(text[at], "REPLACE")) {
            out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(at), text.end());
            break;
        }
        bool replaced = false;
        for (const ReplacingPhrase& phrase : phrases) {
            if (phrase.mode != ReplacingPhrase::kWhole) {
                // Worked on as a copy, so that a phrase that does not fit leaves the word
                // untouched for the next one. A word that loses all its characters is dropped.
                TextWord word = text[at];
                if (ReplacePart(phrase, word)) {
                    if (!word.text.empty()) {
                        out.push_back(word);
                    }
                    ++at;
                    replaced = true;
                    break;
                }
                continue;
            }
            if (MatchesAt(text, at, phrase.from)) {
                for (size_t i = 0; i < phrase.to.size(); ++i) {
                    TextWord word = phrase.to[i];
                    // The new words take the line of the first matched word, so messages point
                    // into the source being replaced and not at the statement that holds the
                    // phrase.
                    word.line = text[at].line;
                    if (i == 0) {
                        // The first new word also takes over the spacing, so text that touched the
                        // word before it still does; later words keep the spacing they have in the
                        // phrase.
                        word.spaced = text[at].spaced;
                    }
                    out.push_back(word);
                }
                at += phrase.from.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out.push_back(text[at++]);
        }
    }
    return out;
}

}  // namespace

ReplacingClause ReadReplacingClause(CBLREADER* r, const std::string& statement) {
    ReplacingClause clause;
    // Taken before reading on, so that messages name the line of the statement even when the fault
    // turns up lines later.
    const int32_t statement_line = r->char_line;
    StatementWords words{r};
    // Skips to the period so that the caller resumes after the statement, and returns the phrases
    // completed before the fault.
    auto fail = [&](const std::string& text) {
        ReaderMessage(r, statement_line, statement + " " + text);
        words.SkipRest();
        clause.period_read = words.period_read;
        return clause;
    };
    TextWord w;
    while (words.next(w)) {
        if (w.kind == TextWord::kPeriod) {
            clause.period_read = true;
            return clause;
        }
        ReplacingPhrase phrase;
        if (IsWord(w, "LEADING") || IsWord(w, "TRAILING")) {
            phrase.mode =
                IsWord(w, "LEADING") ? ReplacingPhrase::kLeading : ReplacingPhrase::kTrailing;
            if (!words.next(w)) {
                break;
            }
        }
        if (!words.ReplacedText(w, phrase.from)) {
            return fail("phrase without BY");
        }
        if (!words.next(w) || !words.replacement(w, phrase.to)) {
            return fail("phrase without replacement text");
        }
        if (phrase.from.empty()) {
            // Such a phrase could not match anything, so it is dropped and the phrases after it
            // are still read.
            ReaderMessage(r, statement_line, statement + " with empty text to replace");
            continue;
        }
        clause.phrases.push_back(std::move(phrase));
    }
    // Reached when the input ends before the period. The message uses the first word of the
    // statement's name: COPY REPLACING gives COPY, and REPLACE, having no blank, stays whole.
    ReaderMessage(r, statement_line,
                  statement.substr(0, statement.find(' ')) + " statement without a period");
    return clause;
}

ReaderPtr ApplyReplacing(CBLREADER* source, const std::vector<ReplacingPhrase>& phrases,
                         bool until_replace) {
    std::vector<TextWord> words;
    TextWord w;
    // The words are collected first because a phrase may match a run of several words, which needs
    // looking ahead.
    while (NextTextWord(source, w, false)) {
        words.push_back(w);
    }
    std::string text;
    std::vector<int32_t> lines;
    int32_t line = words.empty() ? 0 : words.front().line;
    for (const TextWord& word : ReplacedWords(words, phrases, until_replace)) {
        if (!text.empty() && word.spaced) {
            // Lines are kept apart so that a line-based reading of the text,
            // and the line numbers of messages, stay as in the copybook.
            text.push_back(word.line != line ? '\n' : ' ');
            // The separator needs an entry of its own, or the line numbers of all later characters
            // would be shifted: for A B the text and the line list both have three elements.
            lines.push_back(word.line);
        }
        line = word.line;
        text += word.text;
        lines.insert(lines.end(), word.text.size(), word.line);
    }
    return CreatePreparedReader(std::move(text), std::move(lines), source->name);
}

}  // namespace ks::cobol
