// COPY ... REPLACING: the phrases of the statement and the copybook text with
// them applied.
#pragma once

#include <vector>

#include "generator/schema/cobol/cbl_reader.h"
#include "generator/schema/cobol/text_words.h"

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
// that ends the COPY statement.
ReplacingClause read_replacing_clause(CBLREADER* reader);

// Reads the whole text of `copybook` and returns a reader over that text with
// the phrases applied: each phrase is tried in order at each text word, the
// first that matches replaces the words it matched, and replaced text is not
// examined again.
ReaderPtr apply_replacing(CBLREADER* copybook, const std::vector<ReplacingPhrase>& phrases);

}  // namespace ks::cobol
