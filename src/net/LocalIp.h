#pragma once
// Addresses of this computer: the up IPv4 interfaces, narrowed by the interface option.
// All addresses are host byte order.
#include <cstdint>
#include <vector>

// Process-wide interface option (command line, settings file). When non-empty the local address
// list is exactly these addresses in this order.
void SetLocalIpFilter(std::vector<uint32_t> addresses);
std::vector<uint32_t> GetLocalIpFilter();

// Up IPv4 interfaces in interface order; loopback addresses only when nothing else is up.
std::vector<uint32_t> EnumerateInterfaceIps();

// Index of the interface that owns the address or whose subnet holds it (127.0.0.5 belongs to lo);
// 0 when there is none.
unsigned InterfaceIndexOf(uint32_t dwAddress);
