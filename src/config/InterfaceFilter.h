#pragma once
// The list of local addresses the program may use ([LOCAL] INTERFACES).
#include <cstdint>
#include <string_view>
#include <vector>

// Dotted-decimal IPv4 addresses separated by commas and/or spaces, as host-order numbers in list order.
// An entry that is not an address is dropped with a log line.
std::vector<uint32_t> ParseInterfaceList(std::string_view szList);
