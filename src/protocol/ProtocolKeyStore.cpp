/*
 * Keeps one function-local static ProtocolKeys. Setting copies a whole record over it, and getting
 * returns a reference to it.
 */
#include "protocol/ProtocolKeyStore.h"

namespace {
ProtocolKeys& Keys() {
  static ProtocolKeys s_keys;
  return s_keys;
}
}  // namespace

void SetProtocolKeys(const ProtocolKeys& keys) { Keys() = keys; }

const ProtocolKeys& GetProtocolKeys() { return Keys(); }
