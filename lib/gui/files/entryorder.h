// The order in which the tree and the file list show listed entries: drives
// first, then computers, the network, the connections, folders and files;
// names within a kind compared without regard to case.
#pragma once

#include <windows.h>

#include <string>

namespace ks::gui {

// What a tree or list item keeps of its listed entry.
struct ListedEntry {
    unsigned char type;
    std::string name;
};

// Negative, zero or positive as entry a comes before, with or after entry b.
int CompareEntries(unsigned char type_a, const char* name_a, unsigned char type_b, const char* name_b);
// The same for the ListedEntry pointers of two items (sorting callbacks).
int CALLBACK CompareListed(LPARAM a, LPARAM b, LPARAM);

}  // namespace ks::gui
