#pragma once
// The video pane of the main window: the view of the video container. Its inner window draws the
// pictures of the live player or of the own-stream session, the background picture or the waiting
// hint while none plays, goes to full screen on a double click and back; the pane offers the
// snapshot, the talk and listen switches and a stream-health overlay. F11 or Alt+Enter in the pane
// goes to full screen and back; holding T in the video window talks to the camera. Screen readers
// read the window as the camera shown, or the hint shown instead.
#include <QTimer>
#include <QWidget>
#include <memory>

#include "device/NotifyIds.h"
#include "media/VideoContainer.h"
#include "ui/VideoWindow.h"

class CAppContext;

struct VideoPaneParts {
  CEventLoop& loop;
  IDeviceManager& devices;
  CNotifyManager& notify;
  CEngCmd& engCmd;
  CEngMedia& media;
  IAudioEngine& audio;
  ISoundDevices& sound;
  LivePlayerFactory fnCreatePlayer = CreateLivePlayer;
};

class CDlgVlcVideoPane final : public QWidget, private INotifySink {
  Q_OBJECT
 public:
  static constexpr int HOST_WIDTH = 726;
  static constexpr int HOST_HEIGHT = 545;
  static constexpr int HEALTH_PERIOD_MS = 1000;

  explicit CDlgVlcVideoPane(VideoPaneParts parts, QWidget* pParent = nullptr);
  // With the engines, hub and sound devices of the application context.
  explicit CDlgVlcVideoPane(CAppContext& app, QWidget* pParent = nullptr);
  ~CDlgVlcVideoPane() override;

  // Registers with the hub and opens the media engine; false with the reason in InitError when its
  // sockets could not be opened (the RTSP live view still works).
  bool Init();
  const std::string& InitError() const { return m_pContainer->InitError(); }

  // The current picture as PNG to the caller's path; false without a picture.
  bool Snapshot(const std::string& szPath) { return m_pContainer->Snapshot(szPath); }
  // Talking to and listening from the selected camera; false with no camera selected.
  bool SwitchTalk(bool bOn);
  bool SwitchListen(bool bOn);
  // Frame rate, bit rate, loss, delay and player backend over the picture, renewed every second.
  void SetHealthOverlayVisible(bool bVisible);
  bool IsHealthOverlayVisible() const { return m_healthTimer.isActive(); }
  void ToggleFullScreen();

  CVideoContainer& Container() { return *m_pContainer; }
  CVideoWindow* VideoWindow() const { return m_pWindow; }

 protected:
  void resizeEvent(QResizeEvent* pEvent) override;

 private:
  // The video's notifications come after the container's (Init); those of what the pane says, from
  // the start.
  static constexpr uint32_t kNotifyIds[] = {DWORD_NOTIFYID_VIDEO_START, DWORD_NOTIFYID_VIDEO_STOP};
  static constexpr uint32_t kViewNotifyIds[] = {
      DWORD_NOTIFYID_LANGUAGE_CHANGED,
      DWORD_NOTIFYID_CAMERA_SELECT_REALTIME,
      DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME,
  };
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void UpdateHealth();
  // What the window shows while no picture is.
  CVideoWindow::Background CurrentBackground() const;
  // The window's name for screen readers: the camera shown, or the text shown instead.
  void RenewAccessibleName();

  VideoPaneParts m_parts;
  CVideoWindow* m_pWindow = nullptr;
  std::unique_ptr<CVideoContainer> m_pContainer;
  bool m_bRegistered = false;
  QTimer m_healthTimer;
  // Counts at the last overlay update.
  uint64_t m_ulDrawnBefore = 0;
  uint32_t m_dwPlayerPicturesBefore = 0;
  uint64_t m_ulPlayerBytesBefore = 0;
};
