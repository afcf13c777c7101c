#pragma once
// The fixed plan of questions the device manager asks a present camera until every answer is
// stored: 28 steps in order, each waiting for one query-done flag and taken only under its
// condition. A camera is asked at most four passes per presence (and again after a selection).
#include <cstdint>
#include <vector>

#include "device/DeviceInfo.h"

class CEngCmd;
class CEngOffCmd;

constexpr uint32_t QUERY_PLAN_MAX_PASSES = 4;

// Sensor family by the camera-type category (CapabilityInfo::dwCameraUIType): category 1 (TYPE_D)
// has the 9900 sensor, categories 2 and 3 (TYPE_M, TYPE_HD) the 9P031; other categories neither.
bool HasSensor9900(uint32_t dwCameraUIType);
bool HasSensor9P031(uint32_t dwCameraUIType);

struct QueryStepStatus {
  int nStep;               // 1-28, plan order
  const char* pszRequest;  // the request the step sends, e.g. "Cmd_GetVolume"
  bool bDone;              // its answer is stored
  bool bStored;            // its answer can be stored for this kind of camera at all
};

// The steps whose condition holds for the camera now, in plan order. pParent is the recorder of a
// CHILD (null for other kinds, or when the recorder is not known). As answers arrive further steps
// may apply (the capability report enables the preset, sensor and configuration steps).
std::vector<QueryStepStatus> QueryPlanStatus(const DeviceInfo& device, const DeviceInfo* pParent);

// Every step that applies now, and whose answer can be stored, has its answer.
bool IsQueryPlanComplete(const DeviceInfo& device, const DeviceInfo* pParent);

// One pass (CheckBasicCmd): unless four passes have run, sends the request of every applicable
// step whose answer is missing, then counts the pass.
void RunQueryPlan(DeviceInfo& device, const DeviceInfo* pParent, CEngCmd& engCmd, CEngOffCmd& engOffCmd);
