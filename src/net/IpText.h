#pragma once
// The one text form of an IPv4 address held in host byte order: dotted decimal.
#include <cstdint>
#include <string>

std::string DottedIp(uint32_t ulIp);
