// The "Windows directory": where "kestrum.ini" and bare debug-configuration
// names are looked up.
//
// KESTRUM_WINDIR names it on every platform; without it Windows uses the
// system's Windows directory and Linux /etc/kestrum. Paths are joined with
// the platform's separator: dir + PathSeparator() + name.
#pragma once

#include <string>

namespace ks::os {

// Never ends in a separator (so the root directory comes back empty, and
// joining still gives "/kestrum.ini"). An empty KESTRUM_WINDIR counts as unset.
std::string WindowsDirectory();

// The platform's default, without looking at KESTRUM_WINDIR: the system's
// Windows directory (empty when it cannot be had), or /etc/kestrum.
std::string DefaultWindowsDirectory();

// '\\' on Windows, '/' elsewhere.
char PathSeparator() noexcept;

}  // namespace ks::os
