/*
 * Draws the playback controls, passes every user action to CPlaybackModel and redraws from it.
 * Each control's signal runs through Act, which calls the model and then Refresh. Changes the
 * model reports itself arrive through the observer set in the constructor and also end in Refresh,
 * except Completed, which only shows a balloon. Refresh reads everything it shows from the model:
 * the enabled state, the shown play button, the speed, the dates, the hour and minute marks, the
 * selected cells and the slider. The pane also listens for the language-changed notification to
 * renew its texts; the destructor undoes both the notification and the observer.
 */
#include "ui/main/DlgPlaybackPane.h"

#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/SkinAccessible.h"

namespace {
constexpr int PLAYBACK_BACKGROUND = 453;
constexpr int IDC_FASTPLAY = 1364, IDC_PLAYDATE = 1366;
constexpr int IDC_PLAY = 1016, IDC_CONTINUE = 1343, IDC_PAUSE = 1342, IDC_NEXTFRAME = 1341;
constexpr int IDC_HOUR_STRIP = 1331, IDC_MINUTE_STRIP = 1333;
constexpr int IDC_PREMINUTE = 1334, IDC_SECOND_SLIDER = 1335, IDC_NEXTMINUTE = 1336;
constexpr QPoint PLAY_PLACE(625, 5);
constexpr const char* DROPDOWN = "PictureSkin\\Dropdown.jpg";

struct LabelPlace {
  QRect rect;
  uint32_t dwTextId;
};
// Indexes kLabels and m_labels alike, since CreateControls fills m_labels in kLabels order.
enum PaneLabel { LABEL_SPEED, LABEL_DATE, LABEL_HOUR, LABEL_MINUTE, LABEL_CURRENT, LABEL_NORMAL };
// The strips' labels take the room up to the strips (35 wide, not 26): "Hour" is cut at 26.
constexpr LabelPlace kLabels[] = {
    {{12, 11, 55, 20}, IDS_ST_FASTPLAY}, {{208, 11, 55, 20}, IDS_ST_PLAYDATE},
    {{13, 47, 35, 18}, IDS_ST_HOURTEXT}, {{13, 73, 35, 18}, IDS_ST_MINUTETEXT},
    {{693, 46, 30, 18}, IDS_ST_CURRENT}, {{693, 75, 30, 18}, IDS_ST_NORMAL},
};

// In the order of PlaybackButton.
struct PlayButton {
  int nId;
  const char* szPicture;
  uint32_t dwTooltipId;
};
constexpr PlayButton kPlayButtons[] = {
    {IDC_PLAY, "PictureSkin\\Btn_PlayRec.jpg", IDS_BTN_PLAY},
    {IDC_CONTINUE, "PictureSkin\\Btn_PlayRec.jpg", IDS_BTN_CONTINUE},
    {IDC_PAUSE, "PictureSkin\\Btn_PauseRec.jpg", IDS_BTN_PAUSE},
    {IDC_NEXTFRAME, "PictureSkin\\Btn_NextFrame.jpg", IDS_BTN_NEXTFRAME},
};

// A platform colour value, 0x00BBGGRR.
QColor FromColourRef(uint32_t dwColour) {
  // Takes the low byte as red, the next as green and the next as blue: 0x000080FF gives red 255,
  // green 128 and blue 0.
  return QColor(int(dwColour & 0xFF), int(dwColour >> 8 & 0xFF), int(dwColour >> 16 & 0xFF));
}
// The strip cells' texts for screen readers, by mark (RecordMark).
const std::vector<uint32_t> kMarkTextIds = {IDS_A11Y_CELL_NO_RECORDING, IDS_A11Y_CELL_RECORDING,
                                            IDS_A11Y_CELL_EVENT_RECORDING};
}  // namespace

CDlgPlaybackPane::CDlgPlaybackPane(QWidget* pParent, CPlaybackModel& model, CNotifyManager& notify)
    : CDlgBasic(pParent, Kind::ChildPane), m_model(model), m_notify(notify) {
  SetBackground(PLAYBACK_BACKGROUND);
  CreateControls();
  Connect();
  SetTexts();
  // The observer captures this; the destructor clears it, so the model does not call back into a
  // destroyed pane.
  m_model.SetObserver([this](PlaybackChange enChange) { OnModelChange(enChange); });
  m_notify.RegisterNotify(DWORD_NOTIFYID_LANGUAGE_CHANGED, this);
  // The first refresh makes the controls show the model's state before any action.
  Refresh();
}

CDlgPlaybackPane::~CDlgPlaybackPane() {
  m_notify.RemoveNotify(DWORD_NOTIFYID_LANGUAGE_CHANGED, this);
  m_model.SetObserver(nullptr);
}

// Made in the order the keyboard goes through them.
void CDlgPlaybackPane::CreateControls() {
  for (const LabelPlace& place : kLabels) m_labels.push_back(MakeLabel(*this, place.rect));
  m_pSpeed = new CSkinComboBox(this, IDC_FASTPLAY);
  m_pSpeed->setGeometry(70, 9, 108, 19);
  m_pDate = new CSkinComboBox(this, IDC_PLAYDATE);
  m_pDate->setGeometry(266, 9, 108, 19);
  for (CSkinComboBox* pList : {m_pSpeed, m_pDate}) pList->SetDropImage(DROPDOWN, 3, false);
  m_labels[LABEL_SPEED]->SetBuddy(m_pSpeed);
  m_labels[LABEL_DATE]->SetBuddy(m_pDate);
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    m_buttons[i] = new CSkinButton(this, kPlayButtons[i].nId);
    m_buttons[i]->SetImage(kPlayButtons[i].szPicture, 3, 0);
    // All four play buttons share one place; ShowButtons shows only those the model reports as
    // shown, so they take turns in that place.
    m_buttons[i]->move(PLAY_PLACE);
  }
  const std::vector<QColor> colours = {FromColourRef(STRIP_COLOUR_BACKGROUND),
                                       FromColourRef(STRIP_COLOUR_NORMAL),
                                       FromColourRef(STRIP_COLOUR_SECOND)};
  m_pHours = new CSkinCellStrip(this, IDC_HOUR_STRIP, HOURS_PER_DAY);
  m_pHours->setGeometry(49, 51, 610, 7);
  m_pMinutes = new CSkinCellStrip(this, IDC_MINUTE_STRIP, MINUTES_PER_HOUR);
  m_pMinutes->setGeometry(49, 77, 610, 7);
  for (CSkinCellStrip* pStrip : {m_pHours, m_pMinutes}) {
    pStrip->SetMarkColours(colours);
    pStrip->SetMarkTextIds(kMarkTextIds);
  }
  m_labels[LABEL_HOUR]->SetBuddy(m_pHours);
  m_labels[LABEL_MINUTE]->SetBuddy(m_pMinutes);
  m_pPreviousMinute = new CSkinButton(this, IDC_PREMINUTE);
  m_pPreviousMinute->SetImage("PictureSkin\\Btn_PreMinute.jpg", 3, 0);
  m_pPreviousMinute->move(51, 92);
  m_pSlider = new CSkinSlider(this, IDC_SECOND_SLIDER);
  m_pSlider->setGeometry(73, 92, 559, 15);
  // The slider covers the seconds of a minute, 0 to 59.
  m_pSlider->SetRange(0, 59);
  m_pSlider->SetImages("PictureSkin\\Slide.jpg");
  SkinAccessible::SetAccessibleNameId(*m_pSlider, IDS_A11Y_PLAYBACK_SECOND);
  m_pNextMinute = new CSkinButton(this, IDC_NEXTMINUTE);
  m_pNextMinute->SetImage("PictureSkin\\Btn_NextMinute.jpg", 3, 0);
  m_pNextMinute->move(639, 92);
}

void CDlgPlaybackPane::Connect() {
  connect(m_pSpeed, &CSkinComboBox::SelChange, this,
          [this](int nIndex) { Act([&] { m_model.ChooseSpeed(nIndex); }); });
  connect(m_pDate, &CSkinComboBox::SelChange, this,
          [this](int nIndex) { Act([&] { m_model.ChooseDate(nIndex); }); });
  // In the order of kPlayButtons: Play, Resume for Continue, Pause and NextFrame.
  const std::array<void (CPlaybackModel::*)(), 4> actions = {
      &CPlaybackModel::Play, &CPlaybackModel::Resume, &CPlaybackModel::Pause, &CPlaybackModel::NextFrame};
  for (size_t i = 0; i < m_buttons.size(); ++i)
    connect(m_buttons[i], &QAbstractButton::clicked, this,
            [this, pfnAction = actions[i]] { Act([&] { (m_model.*pfnAction)(); }); });
  connect(m_pHours, &CSkinCellStrip::CellActivated, this,
          [this](int, int nCell) { Act([&] { m_model.ClickHour(nCell); }); });
  connect(m_pMinutes, &CSkinCellStrip::CellActivated, this,
          [this](int, int nCell) { Act([&] { m_model.ClickMinute(nCell); }); });
  connect(m_pPreviousMinute, &QAbstractButton::clicked, this,
          [this] { Act([&] { m_model.PreviousMinute(); }); });
  connect(m_pNextMinute, &QAbstractButton::clicked, this, [this] { Act([&] { m_model.NextMinute(); }); });
  connect(m_pSlider, &CSkinSlider::ValueSettled, this,
          [this](int, int nPos) { Act([&] { m_model.MoveSlider(nPos); }); });
}

template <typename Action>
void CDlgPlaybackPane::Act(Action action) {
  // Refresh runs right after each action, so the effect of a control's change is redrawn from the
  // model at once.
  action();
  Refresh();
}

void CDlgPlaybackPane::SetTexts() {
  for (size_t i = 0; i < m_labels.size(); ++i) m_labels[i]->SetText(GetText(kLabels[i].dwTextId));
  for (size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i]->SetTooltip(UiText(kPlayButtons[i].dwTooltipId));
  m_pPreviousMinute->SetTooltip(UiText(IDS_BTN_PREMINUTE));
  m_pNextMinute->SetTooltip(UiText(IDS_BTN_NEXTMINUTE));
  // The speed texts depend on the language too, so the list is rebuilt and its selection taken
  // again from the model.
  FillSpeedList();
}

void CDlgPlaybackPane::FillSpeedList() {
  m_pSpeed->ResetContent();
  for (const PlaybackSpeed& speed : PLAYBACK_SPEEDS) m_pSpeed->AddString(GetText(speed.dwTextId));
  m_pSpeed->SetCurSel(m_model.SpeedIndex());
}

void CDlgPlaybackPane::NotifySink(uint32_t dwNotifyID, void*) {
  if (dwNotifyID == DWORD_NOTIFYID_LANGUAGE_CHANGED) SetTexts();
}

void CDlgPlaybackPane::OnModelChange(PlaybackChange enChange) {
  // A finished playback only shows a balloon at Play and skips the refresh.
  if (enChange == PlaybackChange::Completed) return ShowBalloon(IDC_PLAY, IDS_PLAYBACK_COMPLETE, false);
  Refresh();
}

void CDlgPlaybackPane::Refresh() {
  const bool bEnabled = m_model.IsEnabled();
  // One enabled state covers every control, so when the model is not enabled nothing in the pane
  // can be used.
  for (QWidget* pControl : std::initializer_list<QWidget*>{m_pSpeed, m_pDate, m_pHours, m_pMinutes,
                                                           m_pPreviousMinute, m_pSlider, m_pNextMinute})
    pControl->setEnabled(bEnabled);
  for (CSkinButton* pButton : m_buttons) pButton->setEnabled(bEnabled);
  ShowButtons();
  m_pSpeed->SetCurSel(m_model.SpeedIndex());
  ShowDates();
  for (int nHour = 0; nHour < HOURS_PER_DAY; ++nHour)
    m_pHours->SetMark(nHour, static_cast<int>(m_model.HourMarks()[static_cast<size_t>(nHour)]));
  for (int nMinute = 0; nMinute < MINUTES_PER_HOUR; ++nMinute)
    m_pMinutes->SetMark(nMinute, static_cast<int>(m_model.MinuteMarks()[static_cast<size_t>(nMinute)]));
  m_pHours->SetSelected(m_model.SelectedHour());
  m_pMinutes->SetSelected(m_model.SelectedMinute());
  // During a drag the slider keeps its own position, so a refresh does not pull the thumb away
  // from the user.
  if (!m_pSlider->IsDragging()) m_pSlider->SetPos(m_model.Slider());
}

// The keyboard stays in the buttons' place when the button it was on gives way to another.
void CDlgPlaybackPane::ShowButtons() {
  bool bHadFocus = false;
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    const bool bShown = m_model.IsShown(static_cast<PlaybackButton>(i));
    // Records only whether the focus sits on a button that is about to be hidden.
    bHadFocus = bHadFocus || (!bShown && window()->focusWidget() == m_buttons[i]);
    m_buttons[i]->setVisible(bShown);
  }
  if (!bHadFocus) return;
  // The focus moves to the first button still shown; if no button is shown, nothing is done.
  for (CSkinButton* pButton : m_buttons)
    if (!pButton->isHidden()) return pButton->setFocus(Qt::OtherFocusReason);
}

void CDlgPlaybackPane::ShowDates() {
  // The date list is rebuilt only when the model's dates differ from the ones shown last; the
  // selection is set on every refresh.
  if (m_model.Dates() != m_shownDates) {
    m_shownDates = m_model.Dates();
    m_pDate->ResetContent();
    for (uint32_t dwDate : m_shownDates) m_pDate->AddString(CPlaybackModel::DateText(dwDate).c_str());
  }
  m_pDate->SetCurSel(m_model.DateIndex());
}
