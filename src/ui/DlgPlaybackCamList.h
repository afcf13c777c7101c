#pragma once
// The playback camera list: a double click selects the camera for playing back its SD card,
// unless another user plays it back or a download of it runs.
#include "ui/DlgDeviceListBase.h"

class IDownloadRecordManager;

class CDlgPlaybackCamList final : public CDlgDeviceListBase {
  Q_OBJECT
 public:
  // pDownloads may be null: no download ever runs.
  CDlgPlaybackCamList(IDeviceManager& devices, CNotifyManager& notify,
                      const IDownloadRecordManager* pDownloads, QWidget* pParent = nullptr);

  void OnItemDoubleClicked(int nRow) override;
  // The refusal text id of the last double click; 0 when none was shown.
  uint32_t LastRefusal() const { return m_uLastRefusal; }

 private:
  void Refuse(uint32_t uTextId);

  const IDownloadRecordManager* m_pDownloads;
  uint32_t m_uLastRefusal = 0;
};
