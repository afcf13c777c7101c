#pragma once
// Image button used for every push button and tab: a frame strip picks the picture by state
// (normal, hover, pressed, disabled), the caption is drawn centred over it. clicked() reaches the
// owner only when the button is released over it. Tab reaches it; Space and Enter press it; with the
// focus it carries the kit's focus mark. A tab of a row of tabs says so, and which tab is selected.
#include <QAbstractButton>
#include <QColor>
#include <array>
#include <string>

#include "ui/skin/FrameStrip.h"

class CSkinButton final : public QAbstractButton {
  Q_OBJECT

 public:
  enum ColourIndex {
    BTNST_COLOR_BK_IN = 0,   // background, hovered or pressed
    BTNST_COLOR_FG_IN = 1,   // text, hovered or pressed
    BTNST_COLOR_BK_OUT = 2,  // background, normal
    BTNST_COLOR_FG_OUT = 3,  // text, normal
    BTNST_COLOR_BK_FOCUS = 4,
    BTNST_COLOR_FG_FOCUS = 5,
  };
  static constexpr int BTNST_OK = 0;
  static constexpr int BTNST_INVALIDINDEX = 3;

  explicit CSkinButton(QWidget* pParent = nullptr, int nId = 0);

  // Loads the strip and resizes the button to one frame. nFlag: 1 for a caption over a plain strip,
  // 0 for a pictorial button (both draw alike). False when the picture is missing (caption only).
  bool SetImage(const QString& szPath, int nFrames, int nFlag = 0);
  void SetCaption(const QString& szCaption);
  void SetCaption(const std::u16string& szCaption);
  QString Caption() const;
  // BTNST_INVALIDINDEX for an index above 5, else BTNST_OK.
  int SetColour(int nIndex, QColor colour, bool bRepaint = true);
  QColor Colour(int nIndex) const;
  void SetTooltip(const QString& szText, bool bActivate = true);
  // Marks the button as a page tab, selected or not.
  void SetTab(bool bSelected);
  bool IsTab() const { return m_bTab; }
  bool IsSelectedTab() const { return m_bTab && m_bSelectedTab; }

  // The frame the current state shows (before the fallback to frame 0).
  int CurrentFrameIndex() const;
  bool IsHovered() const { return m_bHover; }
  const CFrameStrip& Strip() const { return m_strip; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void enterEvent(QEnterEvent* pEvent) override;
  void leaveEvent(QEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;

 private:
  void AnnounceName();

  CFrameStrip m_strip;
  QString m_szCaption;
  bool m_bHasCaption = false;
  bool m_bHover = false;
  bool m_bTab = false;
  bool m_bSelectedTab = false;
  std::array<QColor, 6> m_colours;
};
