/*
 * Parses a camera's discovery answer into its CameraItem record. ParseDiscoveryAnswer works on a
 * copy of the record's fields and reads into it the fixed 104-byte part, then the optional fields
 * at offsets 104-117 and, when flagged, the child list. Only after every read has succeeded does
 * it write the copy back, record how the datagram arrived and rebuild the child records from the
 * updated parent. Names come either as 8-bit text converted with the language's code page or as
 * UTF-8.
 */
#include "protocol/DiscoveryAnswer.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/TextConv.h"

namespace {
constexpr size_t NAME_BYTES = 32;
// Each child record holds its raw id, a name, a serial, a verifier and two flag bytes;
// ReadChildren checks the count against this size.
constexpr size_t CHILD_RECORD_BYTES = 4 + NAME_BYTES + CAMERA_SERIAL_BYTES + CAMERA_VERIFIER_BYTES + 1 + 1;

// Flag byte at body offset 52.
constexpr uint8_t FLAG_SD = 0x01;
constexpr uint8_t FLAG_REACHED_BY_UNICAST = 0x02;
constexpr uint8_t FLAG_WIFI = 0x04;
constexpr uint8_t FLAG_CHILD_LIST = 0x08;
constexpr uint8_t FLAG_3G = 0x10;
constexpr uint8_t FLAG_FRAME_RANGE = 0x20;

constexpr uint8_t UPNP_SUPPORT_MASK = 0x0F;
constexpr uint8_t UPNP_FLAG_BIT = 0x10;
constexpr uint8_t NAS_PRESENT = 0x08;

struct ChildAnswer {
  uint32_t dwDVIPID = 0;
  std::u16string szName;
  char szSerial[CAMERA_SERIAL_BYTES] = {};
  uint8_t pszEncryptedSourceId[CAMERA_VERIFIER_BYTES] = {};
  uint8_t RecordFlag = 0;
  uint8_t byNASStatus = 0;
};

// Turns one masked bit into 0 or 1.
uint32_t Flag(uint8_t byBits, uint8_t byMask) { return (byBits & byMask) != 0 ? 1 : 0; }

// Byte 0 non-zero: 32 bytes of 8-bit text. Byte 0 zero: UTF-8 in bytes 1-31.
std::u16string ReadCameraName(CPacket& in, uint16_t wLanguageId) {
  char raw[NAME_BYTES];
  in.ReadBytes(raw, sizeof raw);
  // An 8-bit name is converted over all 32 bytes, with no cut at a NUL here.
  if (raw[0] != 0) return CameraTextToUtf16(std::string_view(raw, sizeof raw), wLanguageId);
  std::string_view utf8(raw + 1, sizeof raw - 1);
  // find gives npos when there is no NUL, and substr then keeps all 31 bytes.
  return Utf8ToUtf16(utf8.substr(0, utf8.find('\0')));
}

// The answer's 0 means mode 5; 1, 2 and 3 are one mode.
uint32_t DVIPModeOfAnswer(uint32_t dwMode) {
  // E.g. 0 gives 5, 2 gives 1, and 7 stays 7.
  if (dwMode == 0) return 5;
  if (dwMode <= 3) return 1;
  return dwMode;
}

// Body offsets 0-103; returns the flag byte.
uint8_t ReadMandatoryFields(CPacket& in, CameraItemFields& f, uint16_t wLanguageId) {
  f.szName = ReadCameraName(in, wLanguageId);
  in.ReadBytes(f.szSerial, sizeof f.szSerial);
  const uint8_t byFlags = in.ReadU8();
  f.bHasSD = Flag(byFlags, FLAG_SD);
  f.bReachedByUnicast = Flag(byFlags, FLAG_REACHED_BY_UNICAST);
  f.bHasWifi = Flag(byFlags, FLAG_WIFI);
  f.bHas3G = Flag(byFlags, FLAG_3G);
  f.bFrameRangeSupport = static_cast<uint8_t>(Flag(byFlags, FLAG_FRAME_RANGE));
  const uint8_t byUpnp = in.ReadU8();
  // The low nibble of the UPnP byte is kept as a value, and bit 4 as a flag.
  f.bUpnpIsSupport = byUpnp & UPNP_SUPPORT_MASK;
  f.bUpnpFlag = static_cast<uint8_t>(Flag(byUpnp, UPNP_FLAG_BIT));
  f.byAnswer54 = in.ReadU8();
  f.bDVIPUpnpEna = in.ReadU8();
  f.RecordFlag = in.ReadU8();
  f.byAnswer57 = in.ReadU8();
  f.byAnswer58 = in.ReadU8();
  f.bEncryptVersion = in.ReadU8();
  f.dwAnswer60 = in.ReadU32();
  f.dwAnswerRaw64 = in.ReadRaw32();
  const uint32_t dwSplit = in.ReadU32();
  f.usAnswer68Low = static_cast<uint16_t>(dwSplit);
  f.usAnswer68High = static_cast<uint16_t>(dwSplit >> 16);
  in.Skip(4);
  in.ReadBytes(f.pszEncryptedSourceId, sizeof f.pszEncryptedSourceId);
  in.Skip(4);  // the camera's own idea of its address: the datagram's source counts
  f.dwDVIPMode = DVIPModeOfAnswer(in.ReadU32());
  f.usPort = in.ReadU16();
  f.byAnswer102 = in.ReadU8();
  f.byAnswer103 = in.ReadU8();
  return byFlags;
}

// Body offsets 104-117, each read only when it is there; returns true when all were there.
bool ReadOptionalFields(CPacket& in, CameraItemFields& f) {
  // Fields read before a shortfall stay in f; e.g. 9 remaining bytes fill the sequence ids and
  // byAnswer112, and the function then returns false.
  if (in.Remaining() < 8) return false;
  f.ulSequenceId[0] = in.ReadRaw32();
  f.ulSequenceId[1] = in.ReadRaw32();
  if (in.Remaining() < 1) return false;
  f.byAnswer112 = in.ReadU8();
  if (in.Remaining() < 1) return false;
  f.byNASStatus = in.ReadU8();
  f.bHasNAS = Flag(f.byNASStatus, NAS_PRESENT);
  if (in.Remaining() < 4) return false;
  f.dwAnswer114 = in.ReadU32();
  return true;
}

// Body offset 118: count, then 74 bytes per child, all of which must be there.
std::vector<ChildAnswer> ReadChildren(CPacket& in, uint16_t wLanguageId) {
  const uint32_t dwCount = in.ReadU32();
  // The division keeps the check from overflowing and refuses a count before anything is
  // allocated: with 150 bytes left, 150/74 is 2, so a count of 3 throws.
  if (dwCount > in.Remaining() / CHILD_RECORD_BYTES) throw CParserException();
  std::vector<ChildAnswer> children(dwCount);
  for (ChildAnswer& child : children) {
    child.dwDVIPID = in.ReadRaw32();
    child.szName = ReadCameraName(in, wLanguageId);
    in.ReadBytes(child.szSerial, sizeof child.szSerial);
    in.ReadBytes(child.pszEncryptedSourceId, sizeof child.pszEncryptedSourceId);
    child.RecordFlag = in.ReadU8();
    child.byNASStatus = in.ReadU8();
  }
  return children;
}

void StoreReceipt(CameraItem& item, const DatagramContext& ctx, uint32_t dwTick) {
  item.uSocketMessage = ctx.uSocketMessage;
  // The last-answer flags follow this datagram; the answered-by flags and ticks are only set, per
  // channel, and never cleared here.
  item.bLastAnswerMulticast = ctx.bMulticast ? 1 : 0;
  item.bUseEncryptedProtocol = ctx.bEnciphered ? 1 : 0;
  if (ctx.bMulticast) {
    item.bAnsweredByMulticast = 1;
    item.dwLastMulticastTick = dwTick;
  } else {
    item.bAnsweredByUnicast = 1;
    item.dwLastUnicastTick = dwTick;
  }
  // The address is taken from the datagram's source, not from the body.
  item.dwIP = ctx.dwSourceAddress;
}

// Each child is the parent's record with the child's own identity; the array is made anew only
// when the number of children changes.
void RebuildChildren(CameraItem& item, const std::vector<ChildAnswer>& answers) {
  // Only a change of count replaces the array; otherwise the existing child objects are
  // overwritten in place.
  if (item.children.size() != answers.size()) item.children = std::vector<CameraItem>(answers.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    const ChildAnswer& answer = answers[i];
    CameraItem& child = item.children[i];
    // The child starts as a copy of the parent's fields, then its own identity overrides them.
    child.CopyFieldsFrom(item);
    child.dwDVIPID = answer.dwDVIPID;
    child.szName = answer.szName;
    std::copy(std::begin(answer.szSerial), std::end(answer.szSerial), child.szSerial);
    std::copy(std::begin(answer.pszEncryptedSourceId), std::end(answer.pszEncryptedSourceId),
              child.pszEncryptedSourceId);
    child.RecordFlag = answer.RecordFlag;
    child.byNASStatus = answer.byNASStatus;
    // A child is marked with -1, unlike the parent, which stores the real count.
    child.nChildCount = -1;
    child.children.clear();
    child.pParent = &item;
  }
}
}  // namespace

void ParseDiscoveryAnswer(CPacket& body, CameraItem& item, const DatagramContext& ctx, uint32_t dwTick,
                          uint16_t wLanguageId) {
  // Read everything first, so that a truncated answer changes nothing.
  CameraItemFields fields = static_cast<const CameraItemFields&>(item);
  const uint8_t byFlags = ReadMandatoryFields(body, fields, wLanguageId);
  std::vector<ChildAnswer> children;
  // Children are read only when all optional fields were present, the flag byte has the child-list
  // bit and a count word follows; otherwise the record ends up with none.
  if (ReadOptionalFields(body, fields) && (byFlags & FLAG_CHILD_LIST) != 0 && body.Remaining() >= 4)
    children = ReadChildren(body, wLanguageId);

  fields.nChildCount = static_cast<int32_t>(children.size());
  // The record's base part is replaced by the copy read above, so StoreReceipt and RebuildChildren
  // work on the new fields and children inherit them.
  static_cast<CameraItemFields&>(item) = std::move(fields);
  StoreReceipt(item, ctx, dwTick);
  RebuildChildren(item, children);
}
