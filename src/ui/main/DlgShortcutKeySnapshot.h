#pragma once
// The snapshot dialog: shows the picture the video pane took, saves it once under a name made of
// the camera's name and the time (in the user's pictures folder by default), and prints it.
#include <QImage>
#include <QLabel>
#include <QString>
#include <functional>

#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"

class IDeviceManager;

class CDlgShortcutKeySnapshot final : public CDlgBasic {
 public:
  // szPicture: the taken picture, moved away by Save; empty when none was taken.
  CDlgShortcutKeySnapshot(QWidget* pParent, IDeviceManager& devices, QString szPicture);

  // Asks for the file name; tests replace it. Empty: cancelled.
  void SetFileNameAsker(std::function<QString(const QString& szProposed)> fnAsk) {
    m_fnAskFileName = std::move(fnAsk);
  }
  // Loads the picture (the dialog does so 500 ms after opening).
  void LoadPicture();
  void OnBtnSave();
  void OnBtnPrint();

  const QImage& Picture() const { return m_picture; }
  CSkinButton& SaveButton() { return *m_pSave; }

  // "name-YYYYMMDDhhmmss.png" in the folder; characters that would leave the folder are replaced.
  static QString ProposedFileName(const std::u16string& szCameraName, const QDateTime& time,
                                  const QString& szFolder);

 private:
  bool CopyPicture(const QString& szTarget) const;

  IDeviceManager& m_devices;
  QString m_szPicture;
  QImage m_picture;
  QLabel* m_pView;
  CSkinButton* m_pSave;
  std::function<QString(const QString&)> m_fnAskFileName;
};
