#pragma once
// The decoded camera record as a tree of named values, shared by the JSON and the text output of
// `velmoractl info`, and the section builders that fill it, one per stored answer.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "device/DeviceInfo.h"

struct InfoNode {
  enum class Kind : uint8_t { Object, Array, Text, Flag, Number };

  Kind enKind = Kind::Object;
  const char* pszKey = nullptr;  // null for array elements
  std::string szText;
  int64_t nValue = 0;           // a number, or a flag as 0/1
  std::list<InfoNode> members;  // object members or array elements, in order (references stay valid)

  bool IsScalar() const { return enKind != Kind::Object && enKind != Kind::Array; }

  // Scalars return this node, so that members chain.
  InfoNode& Text(const char* pszName, std::string szValue);
  InfoNode& Flag(const char* pszName, bool bValue);
  InfoNode& Number(const char* pszName, int64_t nNumber);
  InfoNode& Hex(const char* pszName, uint32_t dwValue);   // "0x%08X"
  InfoNode& Address(const char* pszName, uint32_t ulIp);  // dotted, host order
  // A secret is shown only as {"set": bool}: true when any of its bytes is non-zero.
  InfoNode& Secret(const char* pszName, const void* pBytes, size_t nBytes);
  // A fixed-width camera text up to its first NUL, as UTF-8.
  InfoNode& Field(const char* pszName, const char* pField, size_t nWidth);
  template <size_t N>
  InfoNode& Field(const char* pszName, const char (&field)[N]) {
    return Field(pszName, field, N);
  }
  template <typename T>
  InfoNode& Numbers(const char* pszName, const T* pValues, size_t nCount) {
    InfoNode& list = Array(pszName);
    for (size_t i = 0; i < nCount; ++i) list.Number(nullptr, static_cast<int64_t>(pValues[i]));
    return *this;
  }

  // Containers return the new member.
  InfoNode& Object(const char* pszName = nullptr);
  InfoNode& Array(const char* pszName);

 private:
  InfoNode& Add(Kind enMemberKind, const char* pszName);
};

// A fixed-width camera text up to its first NUL; text that is not UTF-8 is read in the Western
// code page.
std::string CameraFieldText(const char* pField, size_t nWidth);

// Section builders: each fills the section object of its answer from the record.
void BuildCapability(InfoNode& section, const DeviceInfo& device);
void BuildVolume(InfoNode& section, const DeviceInfo& device);
void BuildVersion(InfoNode& section, const DeviceInfo& device);
void BuildUpnp(InfoNode& section, const DeviceInfo& device);
void BuildPreset(InfoNode& section, const DeviceInfo& device);
void BuildAutoScan(InfoNode& section, const DeviceInfo& device);
void BuildPatrolSchedule(InfoNode& section, const DeviceInfo& device);
void BuildSensor(InfoNode& section, const DeviceInfo& device);
void BuildVideoReport(InfoNode& section, const DeviceInfo& device);
void BuildCameraPort(InfoNode& section, const DeviceInfo& device);
void BuildFrameRange(InfoNode& section, const DeviceInfo& device);
void BuildRtsp(InfoNode& section, const DeviceInfo& device);
void BuildTimeFormat(InfoNode& section, const DeviceInfo& device);
void BuildMotion(InfoNode& section, const DeviceInfo& device);
void BuildSnapshotServer(InfoNode& section, const DeviceInfo& device);
void BuildAlarmTime(InfoNode& section, const DeviceInfo& device);

void BuildDServer(InfoNode& section, const DeviceInfo& device);
void BuildNetParam(InfoNode& section, const DeviceInfo& device);
void BuildWifi(InfoNode& section, const DeviceInfo& device);
void BuildThreeG(InfoNode& section, const DeviceInfo& device);
void BuildThreeGStatus(InfoNode& section, const DeviceInfo& device);

void BuildNtp(InfoNode& section, const DeviceInfo& device);
void BuildMail(InfoNode& section, const DeviceInfo& device);
void BuildDo(InfoNode& section, const DeviceInfo& device);
void BuildRecordSD(InfoNode& section, const DeviceInfo& device);
void BuildSDInfo(InfoNode& section, const DeviceInfo& device);
void BuildRecordNas(InfoNode& section, const DeviceInfo& device);
void BuildRecordTimeRange(InfoNode& section, const DeviceInfo& device);
