// The protocol modules the facade drives, by protocol code (1 "Local",
// 2 "TCP", 3 "DetachedServer"), as the modules export them. Tests may put a
// module of their own in place, for instance one that records the sends of
// another.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "lib/comm/protocol.h"

namespace ks::comm {

inline constexpr std::uint8_t kProtocolLocal = 1;
inline constexpr std::uint8_t kProtocolTcp = 2;
inline constexpr std::uint8_t kProtocolDetachedServer = 3;

// The module of a protocol code (1..3).
const ProtocolModule* ProtocolModuleOf(std::uint8_t protocol);
// Puts `module` in place of the one serving `protocol` (1..3) and returns the
// one it replaces. A connection already made keeps the module it found.
const ProtocolModule* InstallProtocolModule(std::uint8_t protocol, const ProtocolModule* module);

// Allocates a connection buffer; replaceable so that tests can make it fail.
using BufferAllocator = std::unique_ptr<KSBYTE_T[]> (*)(std::size_t size);
std::atomic<BufferAllocator>& BufferAllocatorSlot();

}  // namespace ks::comm
