#pragma once
// The online engine's record of a camera that answered discovery, and the camera kinds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

// Camera kinds. The values are bits so that lookups can take a mask.
enum CameraKind : uint32_t {
  SINGLE = 1,  // a camera that announced no child cameras
  PARENT = 2,  // a recorder that announced child cameras
  CHILD = 4,   // one channel of a recorder, living in its parent's child list
};
constexpr uint32_t CAMERA_MASK_TOP_LEVEL = SINGLE | PARENT;
constexpr uint32_t CAMERA_MASK_VIDEO = SINGLE | CHILD;

constexpr size_t CAMERA_NAME_CHARS = 32;
constexpr size_t CAMERA_SERIAL_BYTES = 20;
constexpr size_t CAMERA_VERIFIER_BYTES = 16;

// The record's own values, in record order; copied as a whole between records. Flags are 32-bit
// 0/1 values unless they are u8. Values the cameras send without a known meaning are named after
// their offset in the discovery answer.
struct CameraItemFields {
  uint32_t bAnsweredByMulticast = 0;  // cleared by the device manager's existence check
  uint32_t bAnsweredByUnicast = 0;
  uint32_t bLastAnswerMulticast = 0;
  UINT uSocketMessage = 0;         // socket that received the last answer
  uint32_t dwClearedByAnswer = 0;  // every answer sets it to 0
  uint32_t dwIP = 0;               // source address of the last answer, host order
  uint16_t usPort = 0;
  uint32_t dwDVIPID = 0;  // camera id: the raw source-id bytes
  std::u16string szName;  // at most 32 characters
  char szSerial[CAMERA_SERIAL_BYTES] = {};
  uint32_t dwAnswerRaw64 = 0;  // wire byte order
  uint16_t usAnswer68Low = 0;
  uint16_t usAnswer68High = 0;
  uint32_t ulSequenceId[2] = {};                             // wire byte order; the password challenge
  uint8_t pszEncryptedSourceId[CAMERA_VERIFIER_BYTES] = {};  // password verifier
  uint8_t byAnswer57 = 0;
  uint8_t bEncryptVersion = 0;
  uint8_t byAnswer58 = 0;
  uint8_t byAnswer102 = 0;
  uint8_t byAnswer103 = 0;
  uint32_t dwDVIPMode = 0;  // D-server connection mode
  uint32_t dwAnswer60 = 0;
  uint8_t bDVIPUpnpEna = 0;
  uint8_t RecordFlag = 0;  // 1 recording, 2 or 3 enabled but not recording
  uint8_t byAnswer54 = 0;
  uint8_t bUpnpIsSupport = 0;        // low four bits of the UPnP byte
  uint8_t bUpnpFlag = 0;             // bit 4 of the UPnP byte
  uint8_t bFrameRangeSupport = 0;    // the camera answers the frame-range query
  uint32_t dwMediaDeliveryKind = 0;  // last seen by the media engine
  uint32_t dwLastMulticastTick = 0;
  uint32_t dwLastUnicastTick = 0;
  uint8_t byAnswer112 = 0;
  uint8_t byNASStatus = 0;         // bits 0-1: 1 recording to NAS, 2 enabled; bit 3: NAS present
  uint32_t bReachedByUnicast = 0;  // the engine addresses the camera by unicast
  uint32_t bHasSD = 0;
  uint32_t bHasNAS = 0;
  uint32_t bHasWifi = 0;
  uint32_t bHas3G = 0;
  uint32_t dwAnswer114 = 0;
  uint32_t bChangeIp = 0;   // address changed by the network pages
  int32_t nChildCount = 0;  // children of a recorder, 0 single camera, -1 child record
};

// Copies keep the tree consistent: a copy's children refer to the copy, and the copy keeps the
// parent reference of its source.
struct CameraItem : CameraItemFields {
  std::vector<CameraItem> children;
  CameraItem* pParent = nullptr;      // for a child record: its parent
  uint8_t bUseEncryptedProtocol = 0;  // the camera answered on the encrypted channel

  CameraItem() = default;
  ~CameraItem() = default;
  CameraItem(const CameraItem& other);
  CameraItem(CameraItem&& other) noexcept;
  CameraItem& operator=(const CameraItem& other);
  CameraItem& operator=(CameraItem&& other) noexcept;

  // Copies every value except the child list and the parent reference.
  void CopyFieldsFrom(const CameraItem& other);

 private:
  void AdoptChildren();
};

// 0 children: SINGLE; a positive count: PARENT; negative (a child record): CHILD.
CameraKind CameraKindFromChildCount(int32_t nChildCount);
inline CameraKind CameraKindOf(const CameraItem& item) { return CameraKindFromChildCount(item.nChildCount); }
