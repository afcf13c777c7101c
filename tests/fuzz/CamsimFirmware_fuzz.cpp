// camsim's firmware receiver: write requests, blocks and write commands as the offline requests
// carry them, in any order, for each way the camera can be told to fail. The first byte picks the
// failure; then each record is an operation byte, a 32-bit value (length or block number) and, for
// a block, a 16-bit length and its bytes. camsim is an executable, so its sources are compiled in.
#include <cstddef>
#include <cstdint>
#include <span>

#include "../../tools/camsim/SimFirmware.cpp"
#include "../../tools/camsim/SimLog.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  camsim::FirmwareConfig config;
  config.enFailure = static_cast<camsim::FirmwareFailure>(data[0] % 9);
  config.byRequestStatus = data[0] >> 4;
  camsim::CSimFirmware firmware(config, "fuzz");
  size_t i = 1;
  const auto u32 = [&] {
    uint32_t v = 0;
    for (int n = 0; n < 4 && i < size; ++n) v = v << 8 | data[i++];
    return v;
  };
  for (int nOps = 0; nOps < 256 && i < size; ++nOps) {
    switch (data[i++] % 3) {
      case 0:
        firmware.Request(u32() % (1u << 20));  // up to 1 MiB, so that an input stays quick
        break;
      case 1: {
        const uint32_t uBlock = u32();
        size_t n = i + 2 <= size ? size_t(data[i]) << 8 | data[i + 1] : 0;
        i = std::min(i + 2, size);
        n = std::min(n, size - i);
        firmware.Block(uBlock, std::span<const uint8_t>(data + i, n));
        i += n;
        break;
      }
      default:
        firmware.Write();
    }
  }
  return 0;
}
