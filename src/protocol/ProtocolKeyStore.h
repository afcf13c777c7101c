#pragma once
// The process-wide protocol constants: set once at start-up from the settings, built-in defaults
// until then. Never log them.
#include "config/ProtocolKeys.h"

void SetProtocolKeys(const ProtocolKeys& keys);
const ProtocolKeys& GetProtocolKeys();
