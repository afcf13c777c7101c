/*
 * Copies and moves of camera records keep the two-level tree linked: after the child list is
 * copied or moved, AdoptChildren points each child's pParent at the new owner, while the record
 * itself keeps its source's parent. The child count decides a record's kind.
 */
#include "protocol/CameraItem.h"

#include <utility>

CameraItem::CameraItem(const CameraItem& other)
    : CameraItemFields(other),
      children(other.children),
      pParent(other.pParent),
      bUseEncryptedProtocol(other.bUseEncryptedProtocol) {
  AdoptChildren();
}

CameraItem::CameraItem(CameraItem&& other) noexcept
    : CameraItemFields(std::move(other)),
      children(std::move(other.children)),
      pParent(other.pParent),
      bUseEncryptedProtocol(other.bUseEncryptedProtocol) {
  AdoptChildren();
}

CameraItem& CameraItem::operator=(const CameraItem& other) {
  // The temporary is built before this record changes and is then moved in, so copying from one of
  // this record's own children works.
  if (this != &other) *this = CameraItem(other);
  return *this;
}

CameraItem& CameraItem::operator=(CameraItem&& other) noexcept {
  if (this == &other) return *this;
  // other may live in this record's child list, which the assignment replaces: take it out first.
  CameraItem taken(std::move(other));
  // Only the base part of taken is moved here, so its pParent, flag and children are still intact
  // for the next lines.
  static_cast<CameraItemFields&>(*this) = std::move(taken);
  pParent = taken.pParent;
  bUseEncryptedProtocol = taken.bUseEncryptedProtocol;
  children = std::move(taken.children);
  AdoptChildren();
  return *this;
}

void CameraItem::CopyFieldsFrom(const CameraItem& other) {
  if (this == &other) return;
  static_cast<CameraItemFields&>(*this) = other;
  bUseEncryptedProtocol = other.bUseEncryptedProtocol;
}

void CameraItem::AdoptChildren() {
  for (CameraItem& child : children) child.pParent = this;
}

CameraKind CameraKindFromChildCount(int32_t nChildCount) {
  if (nChildCount == 0) return SINGLE;
  return nChildCount > 0 ? PARENT : CHILD;
}
