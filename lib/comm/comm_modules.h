// The protocol modules the facade drives, by protocol code (1 "Local",
// 2 "TCP", 3 "DetachedServer"). Tests may put a module of their own in a
// slot, for instance one that records the sends of another.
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
std::atomic<const ProtocolModule*>& ModuleSlot(std::uint8_t protocol);

// Allocates a connection buffer; replaceable so that tests can make it fail.
using BufferAllocator = std::unique_ptr<KSBYTE_T[]> (*)(std::size_t size);
std::atomic<BufferAllocator>& BufferAllocatorSlot();

}  // namespace ks::comm
