#pragma once
// Vertical scroll bar of the kit: an up button, a down button and a thumb slider between them, all
// drawn from skin pictures. The buttons step by one (repeating while held), the slider drags and
// pages; every change by the user emits ValueChanged.
#include <QWidget>

class CSkinButton;
class CSkinSlider;

class CSkinScrollBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kUpPicture = "PictureSkin\\Btn_Scroll_Up.jpg";
  static constexpr const char* kDownPicture = "PictureSkin\\Btn_Scroll_Down.jpg";
  static constexpr const char* kThumbPicture = "PictureSkin\\Btn_Thumb_V.jpg";
  static constexpr int kWidth = 16;

  explicit CSkinScrollBar(QWidget* pParent = nullptr);

  // The range of the first visible item; with nothing to scroll (max <= min) the buttons are
  // disabled and the thumb is hidden.
  void SetRange(int nMin, int nMax);
  void SetPageSize(int nPage);
  // Clamped into the range; no ValueChanged.
  void SetPos(int nPos);
  int GetPos() const;
  int GetMax() const;

  CSkinButton* UpButton() const { return m_pUp; }
  CSkinButton* DownButton() const { return m_pDown; }
  CSkinSlider* Slider() const { return m_pSlider; }

 Q_SIGNALS:
  void ValueChanged(int nPos);

 protected:
  void resizeEvent(QResizeEvent* pEvent) override;
  void paintEvent(QPaintEvent* pEvent) override;

 private:
  void Step(int nDelta);

  CSkinButton* m_pUp = nullptr;
  CSkinButton* m_pDown = nullptr;
  CSkinSlider* m_pSlider = nullptr;
};
