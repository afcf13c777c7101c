/*
 * Ties the combos and the edit to a CStreamQualityForm. Load builds the form and fills the lists,
 * Show selects the entries for given values, and Choice reads the selection back. Changing the
 * frame rate or resolution asks the form for a bit rate. Before the first Load, Show and the
 * proposal do nothing.
 */
#include "ui/StreamQualityControls.h"

#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"

namespace {
// The widest bit rate the edit takes: more digits than any valid rate, so an excess is refused, not cut.
constexpr int BITRATE_CHARS = 9;

void Fill(CSkinComboBox& combo, const std::vector<StreamEntry>& entries) {
  combo.ResetContent();
  for (const StreamEntry& entry : entries) combo.AddString(entry.szText);
  // With -1, nothing is selected until Show picks entries.
  combo.SetCurSel(-1);
}
}  // namespace

CStreamQualityControls::CStreamQualityControls(CSkinComboBox& fps, CSkinComboBox& res, CSkinComboBox* pFormat,
                                               CSkinEdit& bitrate)
    : m_fps(fps), m_res(res), m_pFormat(pFormat), m_bitrate(bitrate) {
  m_bitrate.setMaxLength(BITRATE_CHARS);
  // The combos serve as the connections' context, so the connections end when the combos are
  // destroyed.
  QObject::connect(&m_fps, &CSkinComboBox::SelChange, &m_fps, [this](int) { ProposeBitrate(); });
  QObject::connect(&m_res, &CSkinComboBox::SelChange, &m_res, [this](int) { ProposeBitrate(); });
}

void CStreamQualityControls::Load(const DeviceInfo& device, const DeviceInfo* pRecorder,
                                  StreamFormKind enKind) {
  m_form.emplace(device, pRecorder, enKind);
  Fill(m_fps, m_form->FpsEntries());
  Fill(m_res, m_form->ResEntries());
  if (m_pFormat) Fill(*m_pFormat, m_form->FormatEntries());
  // The old text belonged to the previous camera.
  m_bitrate.clear();
}

void CStreamQualityControls::Show(const StreamValues& values) {
  if (!m_form) return;
  const StreamChoice choice = m_form->Select(values);
  m_fps.SetCurSel(choice.nFps);
  m_res.SetCurSel(choice.nRes);
  if (m_pFormat) m_pFormat->SetCurSel(choice.nFormat);
  m_bitrate.setText(QString::number(values.nBitrate));
}

StreamChoice CStreamQualityControls::Choice() const {
  bool bNumber = false;
  // Empty or non-numeric text gives 0 through bNumber; no range is checked here.
  const qlonglong nBitrate = m_bitrate.text().toLongLong(&bNumber);
  return {m_fps.GetCurSel(), m_res.GetCurSel(), m_pFormat ? m_pFormat->GetCurSel() : -1,
          bNumber ? nBitrate : 0};
}

void CStreamQualityControls::ProposeBitrate() {
  if (!m_form) return;
  // A proposal of 0 leaves the current bit rate as it is.
  if (const uint32_t ulKbps = m_form->ProposedBitrate(m_fps.GetCurSel(), m_res.GetCurSel()))
    m_bitrate.setText(QString::number(ulKbps));
}
