// COPY ... REPLACING and the REPLACE statement: their phrases and the text
// with them applied.
#pragma once

#include <string>
#include <vector>

#include "generator/schema/copybook/cbl_reader.h"
#include "generator/schema/copybook/text_words.h"

namespace ks::cobol {

struct ReplacingPhrase {
    enum Mode { kWhole, kLeading, kTrailing };
    Mode mode = kWhole;
    std::vector<TextWord> from;
    std::vector<TextWord> to;
};

struct ReplacingClause {
    std::vector<ReplacingPhrase> phrases;
    bool period_read = false;  // the statement's period was consumed
};

// Reads the phrases that follow REPLACING, up to and including the period
// that ends the COPY statement; `statement` ("COPY REPLACING", "REPLACE")
// names it in messages.
ReplacingClause ReadReplacingClause(CBLREADER* reader,
                                    const std::string& statement = "COPY REPLACING");

// Reads the rest of the text of `source` and returns a reader over that text
// with the phrases applied: each phrase is tried in order at each text word,
// the first that matches replaces the words it matched, and replaced text is
// not examined again. With `until_replace`, replacing ends at the next
// REPLACE statement, which and the text after it stay as written.
ReaderPtr ApplyReplacing(CBLREADER* source, const std::vector<ReplacingPhrase>& phrases,
                         bool until_replace = false);

}  // namespace ks::cobol
