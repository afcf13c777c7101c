/*
 * Shows the snapshot file the shortcut pane took, scaled into a fixed picture area, and offers
 * Save, Print and Close. The picture is loaded LOAD_DELAY_MS after construction, and a failed load
 * disables Save. Save copies the file to a chosen name, deletes the original and disables itself;
 * the finished handler deletes the original when Save is still enabled.
 */
#include "ui/main/DlgShortcutKeySnapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include "device/IDeviceManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"

namespace {
constexpr int SNAPSHOT_BACKGROUND = 457;
constexpr int IDC_SAVE = 1301;
constexpr int LOAD_DELAY_MS = 500;
constexpr QRect PICTURE_RECT(6, 37, 542, 434);
}  // namespace

CDlgShortcutKeySnapshot::CDlgShortcutKeySnapshot(QWidget* pParent, IDeviceManager& devices, QString szPicture)
    : CDlgBasic(pParent, Kind::Dialog),
      m_devices(devices),
      m_szPicture(std::move(szPicture)),
      m_pView(new QLabel(this)),
      m_pSave(new CSkinButton(this, IDC_SAVE)) {
  SetBackground(SNAPSHOT_BACKGROUND);
  setWindowTitle(UiText(IDS_TITLE_SNAPSHOT));
  MakeLabel(*this, {7, 7, 200, 20})->SetText(GetText(IDS_TITLE_SNAPSHOT));
  m_pView->setGeometry(PICTURE_RECT);
  m_pView->setAlignment(Qt::AlignCenter);
  m_pSave->SetImage("PictureSkin\\Btn_Apply_Gray.jpg", 3, 1);
  m_pSave->SetCaption(GetText(IDS_BTN_SNAPSHOTSAVE));
  m_pSave->move(163, 486);
  auto* pPrint = new CSkinButton(this);
  pPrint->SetImage("PictureSkin\\Btn_Apply_Gray.jpg", 3, 1);
  pPrint->SetCaption(GetText(IDS_BTN_PRINT));
  pPrint->move(307, 486);
  auto* pClose = new CSkinButton(this);
  pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  pClose->SetTooltip(UiText(IDS_CTLTIP_CLOSE));
  pClose->move(511, 4);
  connect(m_pSave, &QAbstractButton::clicked, this, [this] { OnBtnSave(); });
  connect(pPrint, &QAbstractButton::clicked, this, [this] { OnBtnPrint(); });
  connect(pClose, &QAbstractButton::clicked, this, &QDialog::reject);
  // An unsaved picture is not kept past the dialog.
  connect(this, &QDialog::finished, this, [this] {
    // A successful save has already removed the file and disabled Save, so only an unsaved file is
    // removed here.
    if (m_pSave->isEnabled() && !m_szPicture.isEmpty()) QFile::remove(m_szPicture);
  });
  // With the dialog as the timer's context, the load is dropped if the dialog is destroyed first.
  QTimer::singleShot(LOAD_DELAY_MS, this, [this] { LoadPicture(); });
}

void CDlgShortcutKeySnapshot::LoadPicture() {
  // An empty path leaves the image null, which takes the disabled-Save branch.
  if (!m_szPicture.isEmpty()) m_picture.load(m_szPicture);
  if (m_picture.isNull()) {
    VLOG(1, "void CDlgShortcutKeySnapshot::OnTimer(UINT nIDEvent) \n m_hBmpSnapshot is NULL ");
    m_pSave->setEnabled(false);
    return;
  }
  // Scaled once to fit the picture area with its aspect kept; the label centers the result.
  m_pView->setPixmap(QPixmap::fromImage(
      m_picture.scaled(PICTURE_RECT.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString CDlgShortcutKeySnapshot::ProposedFileName(const std::u16string& szCameraName, const QDateTime& time,
                                                  const QString& szFolder) {
  QString szName = QString::fromStdU16String(szCameraName);
  // "Front/Door" becomes "Front_Door", and ".cam" becomes "_.cam", so the name stays one plain
  // file in the folder.
  for (QChar& c : szName)
    if (c == '/' || c == '\\' || c.category() == QChar::Other_Control) c = '_';
  if (szName.startsWith('.')) szName.prepend('_');
  return QDir(szFolder).filePath(szName + time.toString("-yyyyMMddHHmmss") + ".png");
}

// Written beside the target and renamed over it only when complete, so that a failure (a full disk,
// an unwritable folder) keeps an older file of that name; works across file systems.
bool CDlgShortcutKeySnapshot::CopyPicture(const QString& szTarget) const {
  QFile picture(m_szPicture);
  // An empty or unreadable source returns false before the target is opened.
  if (m_szPicture.isEmpty() || !picture.open(QIODevice::ReadOnly)) return false;
  QSaveFile target(szTarget);
  // The explicit flush reports a short write, which commit alone lets pass.
  return target.open(QIODevice::WriteOnly) && target.write(picture.readAll()) == picture.size() &&
         target.flush() && target.commit();
}

void CDlgShortcutKeySnapshot::OnBtnSave() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return ShowBalloon(IDC_SAVE, IDS_SELCAMERA_OFFLINE, true);
  const QString szProposed =
      ProposedFileName(pDevice->szName, QDateTime::currentDateTime(),
                       QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
  const QString szChosen = m_fnAskFileName ? m_fnAskFileName(szProposed)
                                           : QFileDialog::getSaveFileName(this, UiText(IDS_BTN_SNAPSHOTSAVE),
                                                                          szProposed, "PNG (*.png)");
  if (szChosen.isEmpty()) return;
  // A failed copy keeps the original and an enabled Save, so another name can be tried.
  if (!CopyPicture(szChosen)) return ShowBalloon(IDC_SAVE, IDS_INFO_FAILCREATEIMAGE, true);
  // The loaded image stays in memory, so Print still works after the save.
  QFile::remove(m_szPicture);
  m_pSave->setEnabled(false);
}

void CDlgShortcutKeySnapshot::OnBtnPrint() {
  if (m_picture.isNull()) return;
  QPrinter printer;
  printer.setDocName("Picture Print");
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRect page = painter.viewport();
  // The viewport keeps the page's top-left corner and the image's aspect: a 1000×500 image on a
  // 2000×3000 page gets a 2000×1000 viewport.
  const QSize size = m_picture.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setViewport(page.x(), page.y(), size.width(), size.height());
  // With the window set to the image's rectangle, drawing at 0,0 in image pixels fills that
  // viewport.
  painter.setWindow(m_picture.rect());
  painter.drawImage(0, 0, m_picture);
  painter.end();
}
