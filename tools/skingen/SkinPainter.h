#pragma once
// Drawing primitives of the skin artwork: one palette, flat surfaces, button faces per state and
// icons built from painter paths. Coordinates are logical pixels; the caller scales for @2x.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <functional>

namespace Art {
inline const QColor kSlate(0x26, 0x2D, 0x38);        // window chrome
inline const QColor kSlateDeep(0x1C, 0x22, 0x2B);    // video wells, strips
inline const QColor kSlateRaised(0x35, 0x3F, 0x4E);  // button faces
inline const QColor kSlateHover(0x44, 0x50, 0x62);
inline const QColor kLine(0x4A, 0x55, 0x66);
inline const QColor kCard(0xE8, 0xEC, 0xF1);  // content panels (dark text on them)
inline const QColor kCardLine(0xC5, 0xCD, 0xD8);
inline const QColor kInk(0xEE, 0xF1, 0xF5);  // icons and text on slate
inline const QColor kInkMuted(0x8D, 0x97, 0xA6);
inline const QColor kAccent(0x2F, 0x9B, 0xE8);
inline const QColor kAccentDeep(0x1F, 0x78, 0xBE);
inline const QColor kRecord(0xE5, 0x48, 0x4D);
inline const QColor kOk(0x3C, 0xB3, 0x71);

// The look of a frame: normal, hover, pressed, disabled.
enum class State { Normal, Hover, Pressed, Disabled };
State StateOfFrame(int nFrame);

using Icon = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// A rounded button face for a state with an icon centred in it.
void ButtonFace(QPainter& painter, const QRectF& rect, State enState, const Icon& icon);
// A tab: selected tabs carry the accent bar.
void TabFace(QPainter& painter, const QRectF& rect, State enState, bool bSelected);
// A plain face for buttons with a caption.
void CaptionFace(QPainter& painter, const QRectF& rect, State enState);

enum class Surface { Dialog, Card, Tabbed, Pane, Strip, Well, MainWindow };
void Background(QPainter& painter, const QRectF& rect, Surface enSurface);

// Icons: each draws into the given box with the given ink.
namespace Icons {
void Close(QPainter&, const QRectF&, const QColor&);
void Minimise(QPainter&, const QRectF&, const QColor&);
void Globe(QPainter&, const QRectF&, const QColor&);
void Gear(QPainter&, const QRectF&, const QColor&);
void Info(QPainter&, const QRectF&, const QColor&);
void Link(QPainter&, const QRectF&, const QColor&);
Icon Arrow(int nDegrees);  // 0 points right, 90 down
Icon Magnifier(bool bPlus);
Icon Focus(bool bNear);
Icon Iris(bool bOpen);
void Play(QPainter&, const QRectF&, const QColor&);
void Pause(QPainter&, const QRectF&, const QColor&);
void NextFrame(QPainter&, const QRectF&, const QColor&);
Icon Skip(bool bForward);
void Stop(QPainter&, const QRectF&, const QColor&);
void Record(QPainter&, const QRectF&, const QColor&);
void Refresh(QPainter&, const QRectF&, const QColor&);
void SortList(QPainter&, const QRectF&, const QColor&);
void Camera(QPainter&, const QRectF&, const QColor&);
void Snapshot(QPainter&, const QRectF&, const QColor&);
Icon Speaker(bool bOn);
void Microphone(QPainter&, const QRectF&, const QColor&);
Icon Talk(bool bOn);  // a microphone with sound waves while talking, struck through when not
void Pin(QPainter&, const QRectF&, const QColor&);
void Clock(QPainter&, const QRectF&, const QColor&);
void Scan(QPainter&, const QRectF&, const QColor&);
void Copy(QPainter&, const QRectF&, const QColor&);
Icon Chevron(bool bUp);
void Tick(QPainter&, const QRectF&, const QColor&);
void Exclamation(QPainter&, const QRectF&, const QColor&);
void SdCard(QPainter&, const QRectF&, const QColor&);
void Drive(QPainter&, const QRectF&, const QColor&);
}  // namespace Icons
}  // namespace Art
