/*
 * Builds a camera's discovery answer body with a CWireWriter. A fixed 104-byte block holds the
 * name, serial, flag byte, settings, address and port. When the camera has optional fields, a
 * block ending at offset 118 follows, and after it the child count and one record per child.
 */
#include "DiscoveryAnswer.h"

#include "Wire.h"

namespace camsim {
namespace {

constexpr size_t kNameWidth = 32;
constexpr size_t kSerialWidth = 20;

// Fills the 32-byte name field: a raw field as given, a UTF-8 name as a zero byte followed by its
// text in the remaining 31 bytes, and any other form as 32 bytes of text.
void WriteName(CWireWriter& writer, const NameConfig& name) {
  if (name.rawField) {
    writer.WriteFixed(*name.rawField, kNameWidth);
  } else if (name.enForm == ENameForm::Utf8) {
    writer.WriteU8(0);
    writer.WriteFixedText(name.szText, kNameWidth - 1);
  } else {
    writer.WriteFixedText(name.szText, kNameWidth);
  }
}

// One bit per capability; the child-list bit follows nChildren, not the configured list. Example:
// SD and Wi-Fi with 2 children give 0x01|0x04|0x08 = 0x0D.
uint8_t FlagByte(const CameraConfig& camera, uint32_t nChildren, bool bReachedByUnicast) {
  uint8_t flags = 0;
  if (camera.bHasSD) flags |= kFlagHasSD;
  if (bReachedByUnicast) flags |= kFlagReachedByUnicast;
  if (camera.bHasWifi) flags |= kFlagHasWifi;
  if (nChildren > 0) flags |= kFlagChildList;
  if (camera.bHas3G) flags |= kFlagHas3G;
  if (camera.bFrameRange) flags |= kFlagFrameRange;
  return flags;
}

}  // namespace

std::vector<uint8_t> BuildDiscoveryAnswerBody(const CameraConfig& camera, uint32_t nChildren,
                                              bool bReachedByUnicast) {
  CWireWriter w;
  WriteName(w, camera.name);                                  // 0
  w.WriteFixedText(camera.szSerial, kSerialWidth);            // 32
  w.WriteU8(FlagByte(camera, nChildren, bReachedByUnicast));  // 52
  w.WriteU8(camera.byUpnp);                                   // 53
  w.WriteU8(0);                                               // 54 kept
  w.WriteU8(camera.byUpnpEna);                                // 55
  w.WriteU8(camera.byRecordFlag);                             // 56
  w.WriteU8(0);                                               // 57 kept
  w.WriteU8(0);                                               // 58 kept
  w.WriteU8(camera.byEncryptVersion);                         // 59
  w.WriteU32(0);                                              // 60 kept
  w.WriteU32(0);                                              // 64 kept, raw
  w.WriteU32(0);                                              // 68 kept, two halves
  w.WriteU32(0);                                              // 72 ignored
  // The verifier fills offsets 76 to 91, since the next field starts at 92.
  w.WriteBytes(camera.byVerifier);                            // 76
  w.WriteU32(camera.dwAddress);                               // 92
  w.WriteU32(camera.dwDVIPMode);                              // 96
  w.WriteU16(camera.usPort);                                  // 100
  w.WriteU8(0);                                               // 102 kept
  w.WriteU8(0);                                               // 103 kept
  // Without the optional block the body stops at 104 bytes, so the child count and records can
  // only come after that block.
  if (!camera.bOptionalFields) return std::move(w.Data());

  w.WriteBytes(camera.bySequence);  // 104
  w.WriteU8(0);                     // 112 kept
  w.WriteU8(camera.byNASStatus);    // 113
  w.WriteU32(0);                    // 114 kept
  if (nChildren == 0) return std::move(w.Data());

  w.WriteU32(nChildren);  // 118
  for (uint32_t i = 0; i < nChildren; ++i) {
    // at() throws std::out_of_range when nChildren exceeds the configured children.
    const ChildConfig& child = camera.children.at(i);
    w.WriteBytes(child.byId);
    WriteName(w, child.name);
    w.WriteFixedText(child.szSerial, kSerialWidth);
    w.WriteBytes(child.byVerifier);
    w.WriteU8(child.byRecordFlag);
    w.WriteU8(child.byNASStatus);
  }
  return std::move(w.Data());
}

}  // namespace camsim
