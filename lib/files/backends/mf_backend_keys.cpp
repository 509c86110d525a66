// Keys a file gained after its table was described. A program that makes
// its file anew (OPEN OUTPUT) may give it an alternate key more than the
// description knows; a write through the description alone would leave that
// key's index without the record. GnuCOBOL's handler entry refuses such an
// open for writing (9/139), as one whose keys differ from the description's,
// and the file's own keys are taken here: those the description names must
// be the file's first ones, the rest are added.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend_file.h"
#include "lib/mf/keyblock.h"

namespace ks::files::mf {
namespace {

using ks::mf::KeyDefinition;

// "key 2 (offset 6 length 8, with duplicates)"; keys count from 1.
std::string KeyText(std::size_t number, const KeyDefinition& key) {
    std::string text = "key " + std::to_string(number + 1) + " (";
    for (std::size_t c = 0; c < key.components.size(); ++c) {
        text += c == 0 ? "" : ", ";
        text += "offset " + std::to_string(key.components[c].offset) + " length " +
                std::to_string(key.components[c].length);
    }
    if (key.components.empty()) {
        text += "place not known";
    }
    return text + (key.unique ? ")" : ", with duplicates)");
}

// A key of the file the description names as it is. A key whose place the
// file's records do not show (the query gives it no parts) is taken as
// described.
bool SameKey(const KeyDefinition& described, const KeyDefinition& found) {
    if (described.unique != found.unique) {
        return false;
    }
    if (found.components.empty()) {
        return true;
    }
    std::uint32_t offset = described.components.empty() ? 0 : described.components.front().offset;
    std::uint32_t length = 0;
    for (const auto& component : described.components) {
        if (component.offset != offset + length) {
            return false;  // parts apart: a key the query gives in one piece never is
        }
        length += component.length;
    }
    return found.components.size() == 1 && found.components.front().offset == offset &&
           found.components.front().length == length;
}

void Refuse(DBCHANDLE queue, const MfFile& file, const std::string& why) {
    DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, why.c_str(), " of file ", file.filename.c_str());
}

}  // namespace

bool TakeFileKeys(DBCHANDLE hMsgQueue, MfFile& file) {
    auto queried = QueryFile(hMsgQueue, file.filename.c_str());
    if (!queried) {
        Refuse(hMsgQueue, file,
               "The file keeps more keys than the table's description, and they cannot be read");
        return false;
    }
    const std::vector<KeyDefinition> found = QueriedKeys(*queried);
    std::vector<KeyDefinition> keys = file.KeyDefinitions();
    for (std::size_t k = 0; k < std::min(keys.size(), found.size()); ++k) {
        if (!SameKey(keys[k], found[k])) {
            Refuse(hMsgQueue, file,
                   "The file's keys differ from the table's description: " + KeyText(k, found[k]) +
                       " in the file, " + KeyText(k, keys[k]) + " in the table");
            return false;
        }
    }
    if (found.size() <= keys.size()) {
        Refuse(hMsgQueue, file,
               found.size() < keys.size()
                   ? "The file lacks keys the table's description has: " +
                         KeyText(found.size(), keys[found.size()])
                   : std::string("The file's keys differ from the table's description"));
        return false;
    }
    for (std::size_t k = keys.size(); k < found.size(); ++k) {
        if (found[k].components.size() != 1) {
            Refuse(hMsgQueue, file,
                   "The file keeps a key the table's description lacks, and its records do not "
                   "show where it lies: " +
                       KeyText(k, found[k]));
            return false;
        }
        keys.push_back(found[k]);
    }
    // A block of other keys is another block: the handler knows a file by
    // its block's address and keeps the keys it first saw there.
    if (file.block != nullptr) {
        std::memcpy(&file.draft, &file.block->fcd, offsetof(MFFCD3, handle));
        ks::mf::ReleaseFcdBlock(file.block);
        file.block = nullptr;
    }
    file.SetKeys(ks::mf::BuildKeyBlock(keys));
    return true;
}

}  // namespace ks::files::mf
