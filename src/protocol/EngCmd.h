#pragma once
// The online command engine: command sockets on both channels, discovery, the camera list,
// sending the catalogue's requests to a camera and dispatching every answer to an engine event
// (EngCmdEvents.h). Request bodies and answer readers live in the Cmd*.h files by family.
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "net/SocketManager.h"
#include "protocol/CameraList.h"
#include "protocol/CmdMail.h"
#include "protocol/CmdNetwork.h"
#include "protocol/CmdViewer.h"
#include "protocol/DatagramContext.h"
#include "protocol/EngBase.h"
#include "protocol/OnlineRecords.h"

class CEngCmd final : public CEngBase, private ISocketReceiver {
 public:
  static constexpr uint16_t PLAIN_PORT = 8101;
  static constexpr uint16_t PLAIN_UNICAST_PORT = 8102;
  static constexpr uint16_t ENCRYPTED_PORT = 8112;
  static constexpr uint16_t ENCRYPTED_UNICAST_PORT = 8113;
  static constexpr const char* PLAIN_LISTEN_GROUP = "236.5.7.23";
  static constexpr const char* PLAIN_SEND_GROUP = "236.5.7.22";
  static constexpr const char* ENCRYPTED_LISTEN_GROUP = "236.5.7.123";
  static constexpr const char* ENCRYPTED_SEND_GROUP = "236.5.7.122";

  // Category of a camera type in the camera-type table (1 TYPE_D, 2 TYPE_M, 3 TYPE_HD, 0 none).
  using CategoryLookup = std::function<int(uint32_t dwCameraType)>;

  CEngCmd(CEventLoop& loop, CSocketManager& sockets, bool bEncryptOnly);

  // The engine of the current application context.
  static CEngCmd& Instance();

  // Opens the command sockets and starts the first sweep. Throws CExceptionBase when a port
  // cannot be bound.
  bool Initialize(uint32_t ulLocalIp);

  // Wiring done by the application context: without a lookup every camera is of category 0.
  void SetCategoryLookup(CategoryLookup lookup) { m_categoryLookup = std::move(lookup); }
  void SetMailSenderDefaults(MailSenderDefaults defaults) { m_mailDefaults = std::move(defaults); }
  // The wired address of a camera linked by Wi-Fi when it differs from the address it answers
  // from (the offline engine's records), else 0: the unicast search asks there too.
  using SecondAddressLookup = std::function<uint32_t(const char* szSerial, uint32_t dwCameraIp)>;
  void SetSecondAddressLookup(SecondAddressLookup lookup) { m_secondAddressLookup = std::move(lookup); }
  // Receives the record-query envelopes (codes 0x59, 0xD9 and 0xC4).
  using RecordEnvelopeSink = std::function<void(const DatagramContext& ctx)>;
  void SetRecordEnvelopeSink(RecordEnvelopeSink sink) { m_recordEnvelopeSink = std::move(sink); }

  void Search();
  void SearchUnicast();
  void UserScan();
  // Sends a built datagram to one camera; false (nothing sent) when the camera is not listed.
  bool SendToDevice(const uint8_t* pData, size_t nLength, uint32_t dwDVIPID);

  CameraItem* FindItemById(uint32_t dwDVIPID, bool bParent) {
    return m_cameras.FindItemById(dwDVIPID, bParent);
  }
  CameraItem* FindItemBySerial(const char* szSerial, bool bParent) {
    return m_cameras.FindItemBySerial(szSerial, bParent);
  }
  const CCameraList& Cameras() const { return m_cameras; }
  // Drops the record of a camera the device manager forgot (a recorder with its children), with
  // the capabilities and preset list kept for ids that no other record holds. A camera that
  // answers discovery again afterwards is new.
  void ForgetCamera(uint32_t dwDVIPID);
  uint32_t LocalIp() const { return m_ulLocalIp; }

  // Records the engine keeps per camera; nullptr before the first report.
  const CapabilityInfo* GetCapability(uint32_t dwDVIPID) const;
  const PresetList* GetPresetList(uint32_t dwDVIPID) const;

  // One received datagram of a command channel, as the socket layer hands it in (enciphered on the
  // encrypted channel); benchmarks feed the receive path through it without sockets.
  void DispatchDatagram(std::span<const uint8_t> datagram, uint32_t dwAddress, uint16_t usPort,
                        bool bMulticast, bool bEncrypted, UINT uMsg);

  // Counters for diagnostics and benchmarks.
  uint64_t DatagramsDispatched() const { return m_ulDispatched; }

  // --- media control, audio, version (every request returns false when nothing was sent) ---
  bool Cmd_StartVideo(std::span<const uint8_t, 16> proof, uint32_t dwDVIPID, uint32_t dwStreamKind,
                      bool bSecond);
  bool Cmd_StopVideo(std::span<const uint8_t, 16> proof, uint32_t dwDVIPID);
  // AAC frames to the camera; refused above 480 bytes.
  bool Cmd_AudioData(uint32_t dwDVIPID, std::span<const uint8_t> data);
  bool Cmd_GetVersion(uint32_t dwDVIPID);

  // --- viewer commands ---
  bool Cmd_ViewerCommand(uint32_t dwDVIPID, const ViewerCommandBody& body);
  bool Cmd_SetImageParam(uint32_t dwDVIPID, uint8_t byParameter, uint8_t byValue);
  bool Cmd_PTZCommand(uint32_t dwDVIPID, uint32_t dwCommand, std::span<const uint8_t> data = {});
  bool Cmd_PTZMove(uint32_t dwDVIPID, PtzAction enAction, uint8_t byHorizontalSpeed, uint8_t byVerticalSpeed);
  bool Cmd_PTZStop(uint32_t dwDVIPID);
  bool Cmd_PTZScan(uint32_t dwDVIPID, bool bStart);
  bool Cmd_PTZGotoPreset(uint32_t dwDVIPID, uint16_t usIndex);
  // Sets (non-empty name, its first 16 UTF-8 bytes) or deletes (empty name) a preset name.
  bool Cmd_PTZPresetName(uint32_t dwDVIPID, uint16_t usNumber, std::string_view szNameUtf8);
  bool Cmd_PTZQueryPreset(uint32_t dwDVIPID);
  bool Cmd_QueryCapability(uint32_t dwDVIPID);
  bool Cmd_SensorCommand(uint32_t dwDVIPID, uint8_t byA, uint8_t byB, uint8_t byC, uint32_t dwValue);
  bool SensorControl8(uint32_t dwDVIPID);
  bool SensorControl13(uint32_t dwDVIPID);
  bool Cmd_SetMicSpeaker(uint32_t dwDVIPID, uint8_t byVolume, uint32_t dwSwitch, uint32_t dwFurther);
  bool Cmd_SetTimeDisplay(uint32_t dwDVIPID, bool bShown);
  bool Cmd_AudioChannelSwitch(uint32_t dwDVIPID, bool bOn, bool bListen, bool bTalk);
  bool Cmd_LoadConfig(uint32_t dwDVIPID);
  bool Cmd_GetMotionParam(uint32_t dwDVIPID);
  bool Cmd_SetMotionParam(uint32_t dwDVIPID, const MotionParam& motion);
  bool Cmd_SetClock(uint32_t dwDVIPID, const ClockTime& time);
  bool Cmd_Reboot(uint32_t dwDVIPID);
  bool Cmd_GetVolume(uint32_t dwDVIPID);
  bool Cmd_MicDialogCommand(uint32_t dwDVIPID);
  bool Cmd_GetTimeFormat(uint32_t dwDVIPID);
  bool Cmd_SetTimeFormat(uint32_t dwDVIPID, uint8_t byFormat);
  bool Cmd_ControlMotionTime(uint32_t dwDVIPID, uint32_t dwOperation, uint32_t dwStart, uint32_t dwEnd);
  bool Cmd_QuaryAutoScan(uint32_t dwDVIPID);
  bool Cmd_ControlRTSP(uint32_t dwDVIPID, uint32_t dwOperation, uint32_t dwEnable, uint32_t dwMain,
                       uint32_t dwSub, uint32_t dwFurther);
  bool Cmd_ControlSnapshotServer(uint32_t dwDVIPID, uint32_t ulOperation, uint8_t ucEnable, uint8_t ucMode,
                                 uint16_t usParam, uint32_t ulServerIP, uint32_t ulServerPort,
                                 uint32_t ulSessionMode);
  // The snapshot-server page's set, packed from the record.
  bool Cmd_SetSnapshotServer(uint32_t dwDVIPID, const SnapshotServerInfo& info);

  // --- settings commands ---
  bool Cmd_GetNTP(uint32_t dwDVIPID);
  bool Cmd_GetRecordInfo(uint32_t dwDVIPID);
  bool Cmd_SetRecordInfo(uint32_t dwDVIPID, const RecordSettings& settings);
  bool Cmd_GetRecordNasInfo(uint32_t dwDVIPID);
  bool Cmd_SetRecordNasInfo(uint32_t dwDVIPID, const RecordSettings& settings);
  bool Cmd_GetSDInfo(uint32_t dwDVIPID);
  bool Cmd_SDCardCommand(uint32_t dwDVIPID);
  bool Cmd_SDRecordSwitch(uint32_t dwDVIPID, bool bStart);
  bool Cmd_GetMailInfo(uint32_t dwDVIPID);
  bool Cmd_SetMailInfo(uint32_t dwDVIPID, const MailInfo& mail);
  bool Cmd_GetDoInfo(uint32_t dwDVIPID);
  bool Cmd_SetDoInfo(uint32_t dwDVIPID, const DoInfo& info);
  bool Cmd_GetUpnpStatus(uint32_t dwDVIPID);
  bool Cmd_SetUpnp(uint32_t dwDVIPID, bool bOn);
  bool Cmd_CameraPort(uint32_t dwDVIPID, uint16_t usOperation, uint16_t usValue);
  // Not sent for camera id 0.
  bool Cmd_GetNetworkExtend(uint32_t dwDVIPID, bool bWired);
  // Sends the schedule (always ten groups; the record's group count becomes 10).
  bool Cmd_AutoScanSchedule(uint32_t dwDVIPID, PatrolSchedule& schedule);
  bool Cmd_QueryAutoScanSchedule(uint32_t dwDVIPID);
  bool Cmd_GetFrameRange(uint32_t dwDVIPID);
  bool Cmd_SnapshotAccount(uint32_t dwDVIPID, const SnapshotAccountSettings& settings);
  bool Cmd_GetRTMPStreamName(uint32_t dwDVIPID);
  bool Cmd_SetRTMPStreamName(uint32_t dwDVIPID, const RtmpSettings& rtmp);
  bool Cmd_Dome(uint32_t dwDVIPID, uint8_t byOperation, uint8_t byAddress, uint16_t usBaudRate);
  // The passwords are secrets: never logged.
  bool Cmd_ChangePassword(uint32_t dwDVIPID, std::span<const uint8_t, 16> oldPassword,
                          std::span<const uint8_t, 16> newPassword);
  bool Cmd_SetCameraName(uint32_t dwDVIPID, std::string_view szNameUtf8, bool bRecorder);
  bool Cmd_DServerMode(uint32_t dwDVIPID, uint8_t byMode);
  bool Cmd_DServerMode2(uint32_t dwDVIPID);

 private:
  // A handler raises its event itself; one shared by several rows takes the event as a template
  // argument.
  using Handler = void (CEngCmd::*)(const DatagramContext& ctx);
  struct CmdEntry {
    uint8_t byCode;
    Handler pHandler;
  };
  struct ViewerEntry {
    uint32_t dwSubCommand;
    Handler pHandler;
  };
  static const CmdEntry s_cmdTable[];
  static const ViewerEntry s_viewerTable[];

  void OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort, SocketGroup* pGroup,
                 UINT uMsg) override;
  void OnScanFinished(int nFlag, SocketGroup* pGroup) override;

  void DispatchCmd(std::span<uint8_t> datagram, uint32_t dwAddress, uint16_t usPort, bool bMulticast,
                   bool bEncrypted, UINT uMsg);
  std::vector<uint8_t> BuildDiscoveryRequest() const;
  bool SendCommand(uint8_t byCode, uint32_t dwDVIPID, std::span<const uint8_t> body);
  // Category of the camera's type: from its capability record, else its parent's; 0 without one.
  int CategoryOf(uint32_t dwDVIPID);

  // Answers with codes of their own (EngCmdAnswers.cpp).
  void ResCmd_UserScan(const DatagramContext& ctx);
  void ResCmd_StartVideo(const DatagramContext& ctx);
  void ResCmd_GetMailInfo(const DatagramContext& ctx);
  void ResCmd_GetDoInfo(const DatagramContext& ctx);
  void ResCmd_AutoScanSchedule(const DatagramContext& ctx);
  void ResCmd_GetRecordInfo(const DatagramContext& ctx);
  void ResCmd_CameraPort(const DatagramContext& ctx);
  void ResCmd_AnswerA9(const DatagramContext& ctx);
  template <auto Id, auto Read>
  void ResCmd_Record(const DatagramContext& ctx);
  template <auto Id, auto Read>
  void ResCmd_Value(const DatagramContext& ctx);
  template <auto Id>
  void ResCmd_Acknowledge(const DatagramContext& ctx);
  template <auto Id>
  void ResCmd_Raw(const DatagramContext& ctx);
  void ResCmd_Ignore(const DatagramContext& ctx);
  void ResCmd_RecordEnvelope(const DatagramContext& ctx);

  // Viewer reports (EngCmdViewer.cpp); ctx holds the sub-report.
  void ResCmd_ViewerCmd(const DatagramContext& ctx);
  void ResCmd_PresetList(const DatagramContext& ctx);
  void ResViewer_ReportCapacity(const DatagramContext& ctx);
  void ResViewer_Volume(const DatagramContext& ctx);
  void ResViewer_VideoReport(const DatagramContext& ctx);
  void ResViewer_Sensor(const DatagramContext& ctx);
  void ResViewer_TimeFormat(const DatagramContext& ctx);
  void ResViewer_AlarmTime(const DatagramContext& ctx);
  void ResViewer_AutoScan(const DatagramContext& ctx);
  void ResViewer_ControlRTSP(const DatagramContext& ctx);
  void ResViewer_ControlSnapshotServer(const DatagramContext& ctx);
  template <auto Id, size_t N>
  void ResViewer_FixedWords(const DatagramContext& ctx);

  CEventLoop& m_loop;
  CSocketManager& m_sockets;
  bool m_bEncryptOnly;
  uint32_t m_ulLocalIp = 0;
  SocketGroup* m_pPlainGroup = nullptr;
  SocketGroup* m_pEncryptedGroup = nullptr;
  SocketGroup* m_pPlainSweep = nullptr;
  SocketGroup* m_pEncryptedSweep = nullptr;
  uint32_t m_dwPlainSendGroup = 0;
  uint32_t m_dwEncryptedSendGroup = 0;
  CCameraList m_cameras;
  uint64_t m_ulDispatched = 0;
  uint16_t m_usAudioSequence = 0;
  CategoryLookup m_categoryLookup;
  MailSenderDefaults m_mailDefaults;
  RecordEnvelopeSink m_recordEnvelopeSink;
  SecondAddressLookup m_secondAddressLookup;
  std::map<uint32_t, CapabilityInfo> m_capabilities;
  std::map<uint32_t, PresetList> m_presetLists;
};
