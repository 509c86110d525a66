// Where the handler entry finds the fields of the 64-bit File Control
// Description it is called with, and the values it tests them for.
#pragma once

namespace ks::mfbridge::fcd3 {

constexpr int kStatus = 0;
constexpr int kOrganization = 5;
constexpr int kAccessMode = 6;
constexpr int kOpenMode = 7;
constexpr int kRecordingMode = 8;
constexpr int kNameLength = 54;
constexpr int kKeyId = 60;
constexpr int kKeyLength = 66;
constexpr int kCurrentLength = 88;
constexpr int kMinLength = 92;
constexpr int kMaxLength = 96;
constexpr int kRecordArea = 160;
constexpr int kNameAddress = 168;
constexpr int kKeyBlock = 184;

// The access mode's top bit: the caller keeps a file status of its own.
constexpr unsigned char kUserStatus = 0x80;

constexpr unsigned char kIndexed = 2;
constexpr unsigned char kRelative = 3;
// The open mode of a file open for input.
constexpr unsigned char kOpenInput = 0;
// The second status byte after '9': what the handler does not do.
constexpr unsigned char kUnsupported = 100;
// ... and what it had no memory for.
constexpr unsigned char kNoMemory = 105;

}  // namespace ks::mfbridge::fcd3
