// DSSETUP's command line read: its "-D name=value" definitions, plain or quoted.
#include "tools/setup/commandline.h"

namespace ks::setup {

namespace {

// Turns the command line into definitions in one pass from left to right. ParseCommandLine checks
// the mark and letter of each option, then ReadDefinition takes the name, the "=" and the value;
// both move the same Reader, whose position only goes forward. Errors travel as text, empty
// meaning success. The first error ends the reading, and the definitions completed before it stay
// in the result.
class Reader {
  public:
    explicit Reader(std::string_view line) : line_(line) {}

    bool AtEnd() const { return at_ >= line_.size(); }
    // Gives NUL at the end, which matches no quote, mark or "=", so callers can compare without
    // testing for the end first.
    char Peek() const { return AtEnd() ? '\0' : line_[at_]; }
    // Does not test for the end. Callers use it only on a character that is there, so at_ never
    // passes the size of the line; Until relies on this because substr throws beyond it.
    void Skip() { ++at_; }
    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) {
            ++at_;
        }
    }
    static bool IsQuote(char c) { return c == '"' || c == '\''; }

    // A quoted text after its opening quote; nothing when it is not closed.
    std::optional<std::string> Quoted() {
        // Only the opening kind of quote closes the text or needs doubling: 'it''s "x"' gives it's
        // "x".
        const char quote = Peek();
        Skip();
        std::string text;
        while (!AtEnd()) {
            const char c = Peek();
            Skip();
            if (c != quote) {
                text += c;
            } else if (Peek() == quote) {
                text += quote;
                Skip();
            } else {
                return text;
            }
        }
        return std::nullopt;
    }

    // Characters up to (not including) the first of `stops` or the end.
    std::string Until(std::string_view stops) {
        // Without a stop character the search gives npos, which the minimum turns into the end of
        // the line.
        const std::size_t end = std::min(line_.find_first_of(stops, at_), line_.size());
        std::string text(line_.substr(at_, end - at_));
        at_ = end;
        return text;
    }

  private:
    std::string_view line_;
    std::size_t at_ = 0;
};

std::string ReadDefinition(Reader& reader, Definition& definition) {
    reader.SkipBlanks();
    if (Reader::IsQuote(reader.Peek())) {
        std::optional<std::string> name = reader.Quoted();
        if (!name) {
            return "a quoted name is not closed";
        }
        definition.name = std::move(*name);
        reader.Until("=");
    } else {
        // Nothing but "=" ends a plain name, not even a further option: "-D a -D b=1" defines the
        // single name "a -D b" with the value 1.
        definition.name = reader.Until("=");
    }
    if (definition.name.empty()) {
        return "a definition has no name";
    }
    // Until stops at "=" or at the end, so another character here means the line ran out.
    if (reader.Peek() != '=') {
        return "the definition of '" + definition.name + "' has no \"=\"";
    }
    reader.Skip();
    reader.SkipBlanks();
    // Only a value missing altogether is an error: "-D a=" at the end fails, while -D a="" defines
    // an empty value.
    if (reader.AtEnd()) {
        return "the definition of '" + definition.name + "' has no value";
    }
    if (Reader::IsQuote(reader.Peek())) {
        std::optional<std::string> value = reader.Quoted();
        if (!value) {
            return "the quoted value of '" + definition.name + "' is not closed";
        }
        definition.value = std::move(*value);
    } else {
        definition.value = reader.Until(" \t");
    }
    // The limits apply to the text after unquoting, so a doubled quote counts as one character and
    // the quotes around it do not count.
    if (definition.name.size() > kMaxNameLength) {
        return "the name '" + definition.name + "' is longer than " + std::to_string(kMaxNameLength) +
               " characters";
    }
    if (definition.value.size() > kMaxValueLength) {
        return "the value of '" + definition.name + "' is longer than " + std::to_string(kMaxValueLength) +
               " characters";
    }
    return {};
}

}  // namespace

CommandLine ParseCommandLine(std::string_view line) {
    CommandLine parsed;
    Reader reader(line);
    for (reader.SkipBlanks(); !reader.AtEnd(); reader.SkipBlanks()) {
        const char mark = reader.Peek();
        reader.Skip();
        const char letter = reader.Peek();
        if ((mark != '-' && mark != '/') || (letter != 'D' && letter != 'd')) {
            parsed.error = "only definition options (-D name=value) are allowed";
            return parsed;
        }
        reader.Skip();
        // Tested before the definition is read, so an option after the twentieth gives this error
        // even if it is malformed itself.
        if (parsed.definitions.size() == kMaxDefinitions) {
            parsed.error = "more than " + std::to_string(kMaxDefinitions) + " definitions";
            return parsed;
        }
        Definition definition;
        if (std::string error = ReadDefinition(reader, definition); !error.empty()) {
            parsed.error = std::move(error);
            return parsed;
        }
        parsed.definitions.push_back(std::move(definition));
    }
    return parsed;
}

}  // namespace ks::setup
