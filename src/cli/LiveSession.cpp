/*
 * Common flow for the live commands. ParseLiveCommand turns the arguments into options. A
 * CLiveSession then runs Prepare (find the camera, refuse recorders, pass the password gate, wait
 * for the query plan), then SelectLive or SelectPlayback (create the video container, register for
 * video-start notices, select the camera). Next, RunFor drives the loop and replays the restart
 * action, and EndSelection cancels the selection. The camera record is always fetched again by id
 * rather than held.
 */
#include "cli/LiveSession.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "audio/AudioEngine.h"
#include "cli/CliOptions.h"
#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/PasswordGate.h"
#include "device/CameraSelection.h"
#include "device/CameraTypes.h"
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "media/EngMedia.h"
#include "protocol/EngCmd.h"

namespace {
// A restart or a per-second callback is handled at most 20 ms late.
constexpr uint32_t SLICE_MS = 20;
constexpr unsigned MAX_SECONDS = 3600;

// Used when no live player is wanted; the command starts its own media stream instead.
LivePlayerChoice NoLivePlayer(const LivePlayerOutputs&) {
  return {nullptr, "no live player: own media stream"};
}
}  // namespace

std::optional<LiveCommandOptions> ParseLiveCommand(const char* szCommand,
                                                   const std::vector<std::string>& args, size_t nValues,
                                                   const std::vector<std::string>& ownOptions) {
  std::vector<std::string> valueOptions = ownOptions;
  valueOptions.push_back("--wait");
  CCommandArgs cmd(args, valueOptions, {"--json", "--password-stdin"});
  if (!cmd.Ok()) {
    std::fprintf(stderr, "velmoractl: %s: %s\n", szCommand, cmd.Error().c_str());
    return std::nullopt;
  }
  // Exactly one CAMERA plus nValues values is accepted. Example with nValues 1: "cam" gives
  // "missing value" and "cam a b" gives "too many values".
  if (cmd.Positional().size() != 1 + nValues) {
    std::fprintf(stderr, "velmoractl: %s: %s\n", szCommand,
                 cmd.Positional().empty()                ? "no CAMERA given"
                 : cmd.Positional().size() < 1 + nValues ? "missing value"
                                                         : "too many values");
    return std::nullopt;
  }
  LiveCommandOptions options;
  options.target = CCameraTarget(cmd.Positional().front());
  options.values.assign(cmd.Positional().begin() + 1, cmd.Positional().end());
  options.bJson = cmd.Flag("--json");
  options.bPasswordStdin = cmd.Flag("--password-stdin");
  if (auto wait = cmd.Value("--wait");
      wait && !ParseUnsignedText("--wait", *wait, MAX_SECONDS, options.uWait_s))
    return std::nullopt;
  // Only the command's own options that were actually given are stored, so callers test for
  // presence with count().
  for (const std::string& name : ownOptions)
    if (auto value = cmd.Value(name)) options.options[name] = *value;
  return options;
}

// An absent option returns uFallback without checking it. A given value must lie between 1 and
// 3600.
std::optional<unsigned> SecondsOption(const LiveCommandOptions& options, const char* szName,
                                      unsigned uFallback) {
  auto it = options.options.find(szName);
  if (it == options.options.end()) return uFallback;
  unsigned uSeconds = 0;
  if (!ParseUnsignedText(szName, it->second, MAX_SECONDS, uSeconds)) return std::nullopt;
  if (uSeconds == 0) {
    std::fprintf(stderr, "velmoractl: %s: at least 1 second\n", szName);
    return std::nullopt;
  }
  return uSeconds;
}

// The mutex lets the count and size be read while pictures are being counted.
void CCountingFrameSink::OnVideoPicture(const VideoPicture& picture) {
  std::lock_guard lock(m_mutex);
  ++m_dwPictures;
  m_nWidth = picture.nWidth;
  m_nHeight = picture.nHeight;
}

uint32_t CCountingFrameSink::Pictures() const {
  std::lock_guard lock(m_mutex);
  return m_dwPictures;
}

uint32_t CCountingFrameSink::Width() const {
  std::lock_guard lock(m_mutex);
  return m_nWidth;
}

uint32_t CCountingFrameSink::Height() const {
  std::lock_guard lock(m_mutex);
  return m_nHeight;
}

CLiveSession::CLiveSession(CAppContext& app, CPollEventLoop& loop, const LiveCommandOptions& options,
                           bool bLivePlayer)
    : m_app(app),
      m_loop(loop),
      m_options(options),
      m_bLivePlayer(bLivePlayer),
      m_session(app, loop, options.uWait_s) {}

// EndSelection runs the loop for 200 ms. The notice is removed only when a container exists,
// because registration happens only after a container is created.
CLiveSession::~CLiveSession() {
  EndSelection();
  if (m_pContainer) m_app.NotifyManager().RemoveNotify(DWORD_NOTIFYID_VIDEO_START, this);
  m_pContainer.reset();
}

void CLiveSession::NotifySink(uint32_t /*dwNotifyID*/, void* /*pData*/) {
  // The restart is only flagged here; RunFor runs the restart action from inside the loop.
  if (m_bSelected) m_bRestarted = true;
}

int CLiveSession::Prepare() {
  const DeviceInfo* pFound = m_session.FindCamera(m_options.target);
  if (pFound == nullptr) return EXIT_NOT_FOUND;
  m_dwDVIPID = pFound->dwDVIPID;
  if (const auto szRefusal = CCliSession::RecorderRefusal(*pFound, m_options.target.Text())) {
    std::fprintf(stderr, "velmoractl: %s\n", szRefusal->c_str());
    return EXIT_REFUSED;
  }
  // The password is checked before the wait for the query plan.
  if (const int nGate = PasswordGate(m_session.Devices(), *pFound, m_options.bPasswordStdin);
      nGate != EXIT_OK)
    return nGate;
  // The stream port, the stream formats and the camera type come with the query plan's answers.
  const bool bComplete = m_session.WaitForQueryPlan(m_dwDVIPID);
  // The record is fetched again by id because it may be forgotten during the wait.
  if (m_session.Camera(m_dwDVIPID) == nullptr) {
    PrintCameraGone(m_options.target.Text().c_str());
    return EXIT_NOT_FOUND;
  }
  if (!bComplete)
    std::fprintf(stderr, "velmoractl: the camera did not give every answer in time; going on\n");
  return EXIT_OK;
}

int CLiveSession::CreateContainer(LiveSource enSource) {
  m_pContainer = std::make_unique<CVideoContainer>(VideoContainerParts{
      m_loop, m_app.DeviceManager(), m_app.NotifyManager(), m_app.EngCmd(), m_app.EngMedia(),
      m_app.AudioEngine(), m_app.SoundDevices(), m_pictures,
      m_bLivePlayer ? LivePlayerFactory(CreateLivePlayer) : LivePlayerFactory(NoLivePlayer)});
  m_pContainer->SetLiveSource(enSource);
  const bool bInit = m_pContainer->Init();
  // Registration happens after m_pContainer is set and even when Init() fails, so the destructor's
  // check on m_pContainer always matches a registration.
  m_app.NotifyManager().RegisterNotify(DWORD_NOTIFYID_VIDEO_START, this);  // after the container
  if (!bInit) {
    std::fprintf(stderr, "velmoractl: %s\n", m_pContainer->InitError().c_str());
    return EXIT_STARTUP_FAILED;
  }
  return EXIT_OK;
}

int CLiveSession::SelectLive(LiveSource enSource, const std::string& szStream) {
  if (const int nCode = CreateContainer(enSource); nCode != EXIT_OK) return nCode;
  // A writable copy is made because Notify takes a non-const data pointer.
  std::string szName = szStream;
  m_app.NotifyManager().Notify(DWORD_NOTIFYID_CAMERA_STREAM, szName.data());
  return Select(PT_REALTIME);
}

int CLiveSession::SelectPlayback() {
  if (const int nCode = CreateContainer(LiveSource::OwnStream); nCode != EXIT_OK) return nCode;
  return Select(PT_SD_CARD_PLAYBACK);
}

int CLiveSession::Select(uint32_t enPlayType) {
  DeviceInfo* pDevice = m_session.Camera(m_dwDVIPID);
  if (pDevice == nullptr) {
    PrintCameraGone(m_options.target.Text().c_str());
    return EXIT_NOT_FOUND;
  }
  SelectCamera(m_session.Devices(), *pDevice, enPlayType);
  m_bSelected = true;
  return EXIT_OK;
}

DeviceInfo& CLiveSession::Device() {
  DeviceInfo* pDevice = m_bSelected ? m_session.Camera(m_dwDVIPID) : nullptr;
  // Throws before selection, after EndSelection, and once the record is gone.
  if (pDevice == nullptr) throw std::logic_error("the camera's record is used while it is not selected");
  return *pDevice;
}

bool CLiveSession::StartOwnStream() {
  const DeviceInfo& device = Device();
  // The first PASSWORD_BYTES bytes of the record's encrypted id are sent as proof with the start
  // request.
  const auto proof =
      std::span<const uint8_t, PASSWORD_BYTES>(device.stPasswordInfo.pbEncryptedID, PASSWORD_BYTES);
  return m_app.EngCmd().Cmd_StartVideo(proof, device.dwDVIPID, StreamKindFromPlayType(PT_REALTIME), false);
}

void CLiveSession::EndSelection() {
  if (!m_bSelected) return;
  // The flag is cleared first, so video-start notices arriving during the 200 ms stop do not flag
  // a restart. A second call returns at once.
  m_bSelected = false;
  m_session.Devices().CancelSelectDevice();
  RunFor(200);  // the stop requests leave
}

void CLiveSession::RunFor(uint32_t uDuration_ms, const std::function<bool()>& done,
                          const std::function<void()>& fnEverySecond) {
  const uint64_t startMs = m_loop.NowMs();
  // Example: a 3000 ms run starting at 0 calls fnEverySecond at about 1000, 2000 and 3000.
  // nextSecondMs advances from its own schedule, so late slices do not make the calls drift.
  const uint64_t endMs = startMs + uDuration_ms;
  uint64_t nextSecondMs = startMs + 1000;
  while (m_loop.NowMs() < endMs && !(done && done())) {
    // min() keeps the last slice from passing the end; with 7 ms left, the loop runs for 7 ms.
    m_loop.RunFor(static_cast<uint32_t>(std::min<uint64_t>(SLICE_MS, endMs - m_loop.NowMs())));
    if (m_bRestarted) {
      m_bRestarted = false;
      if (m_fnRestart) m_fnRestart();
    }
    if (fnEverySecond && m_loop.NowMs() >= nextSecondMs) {
      nextSecondMs += 1000;
      fnEverySecond();
    }
  }
}
