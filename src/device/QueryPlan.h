#pragma once
// The fixed plan of questions the device manager asks a present camera until every answer is
// stored: 28 steps in order, each waiting for one query-done flag and taken only under its
// condition. A camera is asked at most four passes per presence, again after a selection, and one
// more at each search while its plan is still open.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/CameraCategory.h"  // the sensor family the plan asks by
#include "device/DeviceInfo.h"

class CEngCmd;
class CEngOffCmd;

constexpr uint32_t QUERY_PLAN_MAX_PASSES = 4;
constexpr size_t QUERY_PLAN_STEPS = 28;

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

// Part of a pass, for a pass spread over several ticks: from the step at index nStep (0-based, plan
// order) on, sends the request of every applicable step whose answer is missing while nBudget
// allows, one request each. Returns the index to go on from; QUERY_PLAN_STEPS when the pass has
// reached the end of the plan, which counts the pass. Whether passes are left is the caller's test.
size_t ContinueQueryPass(DeviceInfo& device, const DeviceInfo* pParent, CEngCmd& engCmd,
                         CEngOffCmd& engOffCmd, size_t nStep, size_t& nBudget);
