// The order in which the tree and the file list show listed entries: drives
// first, then computers, the network, the connections, folders and files;
// names within a kind compared without regard to case.
#pragma once

namespace ks::gui {

// Negative, zero or positive as entry a comes before, with or after entry b.
int CompareEntries(unsigned char type_a, const char* name_a, unsigned char type_b, const char* name_b);

}  // namespace ks::gui
