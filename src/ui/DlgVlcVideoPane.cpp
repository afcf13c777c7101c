/*
 * Builds the pane's video window and its video container, and wires the window's callbacks
 * (repaint, background, full-screen request, talk key) and the full-screen shortcuts back into the
 * pane. Language and camera-selection notifications are registered in the constructor, but video
 * start and stop are registered only in Init, after the container is initialised; the destructor
 * removes whichever were registered. The window is either a child of the pane or, in full screen,
 * a parentless top-level window, so resizing and destruction check which it is. A timer calls
 * UpdateHealth, which turns the change in each counter since the last call into overlay lines.
 */
#include "ui/DlgVlcVideoPane.h"

#include <QResizeEvent>
#include <QShortcut>
#include <numeric>

#include "app/AppContext.h"
#include "audio/AudioEngine.h"
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "media/EngMedia.h"
#include "media/FfmpegLivePlayer.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/VideoWindow.h"
#include "ui/skin/SkinImage.h"

CDlgVlcVideoPane::CDlgVlcVideoPane(VideoPaneParts parts, QWidget* pParent)
    : QWidget(pParent), m_parts(std::move(parts)) {
  resize(HOST_WIDTH, HOST_HEIGHT);
  m_pWindow = new CVideoWindow(this);
  m_pWindow->setGeometry(0, 0, HOST_WIDTH, HOST_HEIGHT);
  // The container draws into the window and uses the pane's engines; it must exist before the
  // callbacks below call into it.
  m_pContainer = std::make_unique<CVideoContainer>(
      VideoContainerParts{m_parts.loop, m_parts.devices, m_parts.notify, m_parts.engCmd, m_parts.media,
                          m_parts.audio, m_parts.sound, *m_pWindow, m_parts.fnCreatePlayer});
  m_pContainer->Display().SetInvalidate([this] { m_pWindow->update(); });
  m_pWindow->SetBackgroundPicture(SkinImage("PictureSkin\\Pic_Video_Background.jpg").toImage());
  // The window asks for this each time it paints without a picture, so the background follows the
  // container's current state instead of a stored copy.
  m_pWindow->SetBackgroundSource([this] { return CurrentBackground(); });
  m_pWindow->SetFullScreenRequest([this] { ToggleFullScreen(); });
  m_pWindow->SetTalkKey([this](bool bDown) { SwitchTalk(bDown); });
  // WidgetWithChildrenShortcut makes these keys work while focus is in the pane or its window;
  // Alt+Return and Alt+Enter are both listed because Qt reports the keypad Enter as a separate
  // key.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_F11), QKeySequence(Qt::ALT | Qt::Key_Return),
                                   QKeySequence(Qt::ALT | Qt::Key_Enter)}) {
    auto* pShortcut = new QShortcut(keys, this);
    pShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pShortcut, &QShortcut::activated, this, [this] { ToggleFullScreen(); });
  }
  connect(&m_healthTimer, &QTimer::timeout, this, &CDlgVlcVideoPane::UpdateHealth);
  // These are registered at once so the pane follows language and selection even before Init, and
  // the accessible name is set so screen readers have one from the start.
  for (uint32_t dwId : kViewNotifyIds) m_parts.notify.RegisterNotify(dwId, this);
  RenewAccessibleName();
}

CDlgVlcVideoPane::CDlgVlcVideoPane(CAppContext& app, QWidget* pParent)
    : CDlgVlcVideoPane(VideoPaneParts{app.Loop(), app.DeviceManager(), app.NotifyManager(), app.EngCmd(),
                                      app.EngMedia(), app.AudioEngine(), app.SoundDevices()},
                       pParent) {}

CDlgVlcVideoPane::~CDlgVlcVideoPane() {
  for (uint32_t dwId : kViewNotifyIds) m_parts.notify.RemoveNotify(dwId, this);
  // kNotifyIds were added only if Init ran, so the flag keeps the destructor from removing ids
  // that were never registered.
  if (m_bRegistered)
    for (uint32_t dwId : kNotifyIds) m_parts.notify.RemoveNotify(dwId, this);
  // The players hand pictures to the window until they stop.
  m_pContainer.reset();
  // In full screen the window has no parent, so deleting the pane's children would not reach it;
  // as a child it is left to Qt to delete.
  if (m_pWindow->isWindow()) delete m_pWindow;
}

bool CDlgVlcVideoPane::Init() {
  // The container's result is returned only after registering, so video notifications still arrive
  // when the media engine's sockets failed and only RTSP works.
  const bool bInit = m_pContainer->Init();
  // After the container: the window looks at the container's new state.
  for (uint32_t dwId : kNotifyIds) m_parts.notify.RegisterNotify(dwId, this);
  m_bRegistered = true;
  return bInit;
}

CVideoWindow::Background CDlgVlcVideoPane::CurrentBackground() const {
  CVideoWindow::Background background;
  COwnStreamDisplay& display = m_pContainer->Display();
  // In RTSP mode with a video started, the hint is forced, so the waiting text stays until the
  // first picture replaces the background; otherwise the display chooses between picture, hint and
  // plain.
  if (m_pContainer->Mode() == CONTAINER_MODE_RTSP && display.HasVideo()) {
    background.enKind = DisplayBackground::Hint;  // playing, no picture yet
  } else {
    background.enKind = display.PaintBackground();
  }
  if (background.enKind == DisplayBackground::Hint)
    background.szHint = ToQString(FormatText(display.HintTextId(), display.HintName()));
  return background;
}

void CDlgVlcVideoPane::RenewAccessibleName() {
  const DeviceInfo* pSelected = m_parts.devices.GetSelectedDevice();
  QString szName;
  // The camera's name is used only while a video runs; otherwise, or when that name is empty, the
  // hint text is used, and with no hint either, the fixed no-video text.
  if (pSelected != nullptr && m_pContainer->Display().HasVideo()) szName = ToQString(pSelected->szName);
  if (szName.isEmpty()) szName = CurrentBackground().szHint;
  m_pWindow->setAccessibleName(szName.isEmpty() ? UiText(IDS_A11Y_NO_VIDEO) : szName);
}

void CDlgVlcVideoPane::NotifySink(uint32_t dwNotifyID, void*) {
  // Language and selection changes only repaint and renew the name, because the hint and
  // background may have changed; they return before the video handling below.
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_LANGUAGE_CHANGED:
    case DWORD_NOTIFYID_CAMERA_SELECT_REALTIME:
    case DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME:
      m_pWindow->update();
      return RenewAccessibleName();
    default:
      break;
  }
  // Of the registered ids, only video start and stop reach here. On start, RTSP pictures fill the
  // window keeping their aspect and own-stream pictures are only shrunk; on stop, a full-screen
  // window returns to the pane. In both cases the old picture is dropped.
  if (dwNotifyID == DWORD_NOTIFYID_VIDEO_START)
    m_pWindow->SetFit(m_pContainer->Mode() == CONTAINER_MODE_RTSP ? PictureFit::FillKeepAspect
                                                                  : PictureFit::ShrinkOnly);
  else if (m_pWindow->isFullScreen())
    ToggleFullScreen();
  m_pWindow->ClearPicture();
  RenewAccessibleName();
}

// Nothing is sent without a selected camera. Otherwise the state is stored on the camera, sent
// through the command engine, and then announced on the hub.
bool CDlgVlcVideoPane::SwitchTalk(bool bOn) {
  DeviceInfo* pDevice = m_parts.devices.GetSelectedDevice();
  if (pDevice == nullptr) return false;
  pDevice->bSpeakToCam = bOn ? 1 : 0;
  m_parts.engCmd.Cmd_AudioChannelSwitch(pDevice->dwDVIPID, bOn, false, true);
  m_parts.notify.Notify(DWORD_NOTIFYID_SPEAK_TO_CAMERA, nullptr);
  return true;
}

bool CDlgVlcVideoPane::SwitchListen(bool bOn) {
  DeviceInfo* pDevice = m_parts.devices.GetSelectedDevice();
  if (pDevice == nullptr) return false;
  pDevice->bListenFromCam = bOn ? 1 : 0;
  // Same steps as SwitchTalk, but the two channel flags are swapped.
  m_parts.engCmd.Cmd_AudioChannelSwitch(pDevice->dwDVIPID, bOn, true, false);
  m_parts.notify.Notify(DWORD_NOTIFYID_LISTEN_FROM_CAMERA, nullptr);
  return true;
}

void CDlgVlcVideoPane::ToggleFullScreen() {
  if (m_pWindow->isFullScreen()) {
    m_pWindow->setParent(this);
    m_pWindow->setWindowFlags(Qt::Widget);
    m_pWindow->setGeometry(rect());
    m_pWindow->show();
    return;
  }
  // Going to full screen needs a shown video. The window leaves the pane as its own top-level
  // window and takes focus, so the T key and the keys that end full screen reach it.
  if (!m_pContainer->Display().HasVideo()) return;  // only while a video is shown
  m_pWindow->setParent(nullptr);
  m_pWindow->setWindowFlags(Qt::Window);
  m_pWindow->showFullScreen();
  m_pWindow->setFocus();
}

void CDlgVlcVideoPane::resizeEvent(QResizeEvent* pEvent) {
  // While full screen the window keeps the screen's size; only as a child does it follow the pane.
  if (!m_pWindow->isWindow()) m_pWindow->setGeometry(QRect(QPoint(0, 0), pEvent->size()));
}

void CDlgVlcVideoPane::SetHealthOverlayVisible(bool bVisible) {
  if (!bVisible) {
    m_healthTimer.stop();
    m_pWindow->SetOverlayText({});
    return;
  }
  // Taking the current drawn count as the baseline makes the first line show about 0 new pictures
  // rather than every picture drawn so far.
  m_ulDrawnBefore = m_pWindow->Stats().ulPicturesDrawn;
  UpdateHealth();
  m_healthTimer.start(HEALTH_PERIOD_MS);
}

void CDlgVlcVideoPane::UpdateHealth() {
  const VideoWindowStats window = m_pWindow->Stats();
  const uint64_t ulDrawn = window.ulPicturesDrawn - m_ulDrawnBefore;
  m_ulDrawnBefore = window.ulPicturesDrawn;
  QString szBackend = QStringLiteral("-");
  QString szFrames = QStringLiteral("-"), szBits = QStringLiteral("-"), szLoss = QStringLiteral("-"),
          szDelay = QStringLiteral("-");
  const DeviceInfo* pSelected = m_parts.devices.GetSelectedDevice();
  // Own-stream figures are used in own-stream mode, and in RTSP mode while no live player exists.
  // Only streams sent from the selected camera's address count.
  if (m_pContainer->Mode() == CONTAINER_MODE_OWN_STREAM ||
      (m_pContainer->Mode() == CONTAINER_MODE_RTSP && m_pContainer->Player() == nullptr)) {
    szBackend = UiText(IDS_HEALTH_OWN_STREAM);
    for (const StreamHealth& health : m_parts.media.GetStreamHealth()) {
      if (pSelected == nullptr || health.dwSenderIp != pSelected->dwIP) continue;
      const uint64_t ulLost =
          std::accumulate(health.ulFramesLost.begin(), health.ulFramesLost.end(), uint64_t{0}) +
          health.ulSequenceGaps;
      szFrames = QString::number(health.uFrameRate);
      szBits = QString::number(health.uBitRate / 1000);
      szLoss = QString::number(ulLost);
    }
    // A delay of 12345 microseconds shows as 12.3 ms; a negative delay is skipped and leaves the
    // dash.
    if (const CVideoSession* pSession = m_pContainer->Display().Session())
      if (const int64_t llDelayUs = pSession->GetStats().llLastDelayUs; llDelayUs >= 0)
        szDelay = QString::number(double(llDelayUs) / 1000.0, 'f', 1);
  } else if (const ILivePlayer* pPlayer = m_pContainer->Player()) {
    szBackend = QString::fromLatin1(pPlayer->BackendName());
    if (const auto* pFfmpeg = dynamic_cast<const CFfmpegLivePlayer*>(pPlayer)) {
      const LivePlayerStats stats = pFfmpeg->GetStats();
      // Counts lower than the stored ones mean they began again from zero; resetting the baselines
      // keeps the unsigned differences below from wrapping around.
      if (stats.dwPictures < m_dwPlayerPicturesBefore || stats.ulBytes < m_ulPlayerBytesBefore)
        m_dwPlayerPicturesBefore = 0, m_ulPlayerBytesBefore = 0;  // the player started again
      szBackend += QStringLiteral("/") + QString::fromStdString(stats.szTransport);
      szFrames = QString::number(stats.dwPictures - m_dwPlayerPicturesBefore);
      // 250,000 bytes in one period shows as 250000 * 8 / 1000 = 2000.
      szBits = QString::number((stats.ulBytes - m_ulPlayerBytesBefore) * 8 / 1000);
      szLoss = QString::number(stats.dwDecodeErrors);
      m_dwPlayerPicturesBefore = stats.dwPictures;
      m_ulPlayerBytesBefore = stats.ulBytes;
    }
  }
  // Without a session delay, the window's handover time, from a picture's arrival to its paint,
  // fills the delay line.
  if (window.llLastHandoverUs >= 0 && szDelay == QStringLiteral("-"))
    szDelay = QString::number(double(window.llLastHandoverUs) / 1000.0, 'f', 1);
  const auto text = [](uint32_t dwTextId, const auto&... values) {
    return ToQString(FormatText(dwTextId, ToWide(values)...));
  };
  m_pWindow->SetOverlayText(QStringList{
      szBackend, text(IDS_HEALTH_FRAMES, szFrames, QString::number(ulDrawn)),
      text(IDS_HEALTH_BITRATE, szBits), text(IDS_HEALTH_LOST, szLoss), text(IDS_HEALTH_DELAY, szDelay)}
                                .join(QLatin1Char('\n')));
}
