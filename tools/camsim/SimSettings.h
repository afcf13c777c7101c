#pragma once
// The handlers of the online commands, by file. Each reads its request body and returns the answer
// (code and body) or nothing; a body too short for a field throws CWireError.
#include <optional>

#include "SimOnline.h"

namespace camsim {

// SimViewer.cpp: viewer commands (code 0x08), answered with viewer reports.
std::optional<SimAnswer> AnswerViewerCommand(CSimTarget& target, CWireReader& body);

// SimSettings.cpp: camera-wide commands, and the name (also a child's).
std::optional<SimAnswer> AnswerVersion(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerNtp(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerUpnp(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SetUpnp(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerCameraPort(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerNetworkExtension(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerRtmp(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SetRtmp(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerDome(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> ChangePassword(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SetName(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SetDServerMode(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerDServerMode2(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> TakeReply(CSimTarget& target, CWireReader& body);

// SimPatrol.cpp: the patrol schedule.
std::optional<SimAnswer> AnswerPatrolSchedule(CSimTarget& target, CWireReader& body);

// SimChannelSettings.cpp: per-channel commands.
std::optional<SimAnswer> AnswerStartVideo(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> TakeStopVideo(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> TakeAudioData(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerSdRecord(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SetSdRecord(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerNasRecord(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SetNasRecord(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerSdInfo(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> EmptySdCard(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SwitchSdRecording(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerMail(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SetMail(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerDo(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> SetDo(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerFrameRange(CSimTarget& target, CWireReader& body);
std::optional<SimAnswer> AnswerSnapshotAccount(CSimTarget& target, CWireReader& body);

}  // namespace camsim
