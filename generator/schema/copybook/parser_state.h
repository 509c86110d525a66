// The state of a parse, shared by the parts of the parser: the token source
// with its readers and copybooks, the node list and the constants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "generator/schema/copybook/cbl_parser.h"
#include "generator/schema/copybook/cbl_reader.h"
#include "generator/schema/copybook/cbl_token.h"
#include "generator/schema/copybook/copy_replacing.h"
#include "generator/schema/copybook/diagnostics.h"
#include "generator/schema/copybook/source_file.h"

struct CblCopybookEntry {
    ks::cobol::StreamPtr stream;
    ks::cobol::ReaderPtr reader;
    std::string identity;  // canonical path, to find a copybook that copies itself
};

// Where the parser's tokens come from: the main reader and the open
// copybooks, innermost last.
struct CBLTOKENSOURCE {
    ks::cobol::ReaderPtr main_reader;
    std::string main_identity;
    std::vector<CblCopybookEntry> copybooks;
    std::string copybook_paths;       // directories separated by ";"
    std::string copybook_extensions;  // extensions separated by ";", "," or blanks
    int32_t format = CBL_FORMAT_FIXED80;
    int32_t tab_width = 8;
    char decimal_point = '.';
    bool decimal_point_clause = false;  // DECIMAL-POINT read, COMMA may follow
    CBLTOKEN token;                     // the current token
    std::deque<CBLTOKEN> lookahead;     // tokens read ahead of the current one
    size_t copybooks_opened = 0;
    // The phrases of the REPLACE statements in effect, the current set last;
    // REPLACE LAST OFF goes back to the set before.
    std::vector<std::vector<ks::cobol::ReplacingPhrase>> replace_sets;
};

struct CBLPARSER {
    ks::cobol::Diagnostics diagnostics;
    CBLTOKENSOURCE source;
    std::vector<std::unique_ptr<CBLNODE>> nodes;
    std::unordered_map<std::string, CBLNODE*> constants;  // by name
    size_t current = 0;  // nodes.size() when there is no current node
    bool align_synchronized = true;
    int32_t next_id = 1;
    bool size_overflow_reported = false;
};

// The token source: the next token of the innermost source, with COPY
// statements expanded.
void CblNextParserToken(CBLPARSER* parser);
// Resolves a copybook name to a file; an empty output means "not found".
void CblFindCopybook(CBLPARSER* parser, const char* name, int32_t name_was_literal, char* output,
                     size_t output_size);
