/*
 * Paints skin artwork with QPainter: button, tab and caption faces coloured by interaction state,
 * surface backgrounds, and vector icons. An icon is a callable taking a painter, a rectangle and
 * an ink colour. The Icons functions draw fixed shapes, and the factories that take a flag or
 * angle return closures capturing it; some icons reuse others, such as Arrow and Microphone.
 * ButtonFace draws the face, then the icon inside IconBox in the state's ink. Sizes are fractions
 * of the rectangle, so drawings scale. Icons leave pen and brush as they set them; only Arrow and
 * Link save and restore, because they translate and rotate.
 */
#include "SkinPainter.h"

#include <QPainterPath>
#include <QtMath>

#include "ui/skin/SkinBackgrounds.h"

namespace Art {
namespace {
// Round caps and joins soften line ends at small icon sizes; every stroked icon takes its pen from
// here.
QPen Stroke(const QColor& ink, qreal dWidth) {
  return QPen(ink, dWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The square box an icon is drawn into, centred in the face.
QRectF IconBox(const QRectF& rect) {
  // Example: a 40 by 30 face gives a side of 30 × 0.62 = 18.6, centred, which leaves margins of
  // 10.7 across and 5.7 down.
  const qreal dSide = std::min(rect.width(), rect.height()) * 0.62;
  return {rect.center().x() - dSide / 2, rect.center().y() - dSide / 2, dSide, dSide};
}

void Face(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border, qreal dRadius) {
  painter.setPen(QPen(border, 1));
  painter.setBrush(fill);
  // Insetting by half a pixel puts the 1-pixel pen on pixel centres inside rect, so the border is
  // crisp and is not clipped at the edge.
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), dRadius, dRadius);
}
}  // namespace

// Frames 1, 2 and 3 map to hover, pressed and disabled. Frame 0 and any other number, negative or
// above 3, fall back to Normal.
State StateOfFrame(int nFrame) {
  switch (nFrame) {
    case 1:
      return State::Hover;
    case 2:
      return State::Pressed;
    case 3:
      return State::Disabled;
    default:
      return State::Normal;
  }
}

void ButtonFace(QPainter& painter, const QRectF& rect, State enState, const Icon& icon) {
  // Normal uses these defaults. Disabled keeps the kLine border and changes only the fill and the
  // ink, so its icon is drawn muted.
  QColor fill = kSlateRaised, border = kLine, ink = kInk;
  switch (enState) {
    case State::Hover:
      fill = kSlateHover;
      border = kAccent;
      break;
    case State::Pressed:
      fill = kAccentDeep;
      border = kAccent;
      break;
    case State::Disabled:
      fill = kSlate;
      ink = kInkMuted;
      break;
    case State::Normal:
      break;
  }
  Face(painter, rect, fill, border, 4);
  // An empty icon leaves a bare face.
  if (icon) icon(painter, IconBox(rect), ink);
}

void TabFace(QPainter& painter, const QRectF& rect, State enState, bool bSelected) {
  // A selected tab takes the raised fill in every state. An unselected tab uses plain slate only
  // when Normal, and the hover fill for hover, pressed and disabled.
  const QColor fill = bSelected ? kSlateRaised : enState == State::Normal ? kSlate : kSlateHover;
  painter.fillRect(rect, kSlateDeep);
  QPainterPath path;
  // The path reaches 4 pixels below the rectangle and the clip cuts that part off, so only the top
  // corners show rounded and the tab stays open at the bottom. Clipping is switched off again
  // afterwards so later drawing is not clipped.
  path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, 4), 5, 5);
  painter.setClipRect(rect);
  // Selected tabs and any non-Normal state get the accent border; pressed replaces the fill with
  // the deep accent.
  painter.setPen(QPen(bSelected || enState != State::Normal ? kAccent : kLine, 1));
  painter.setBrush(enState == State::Pressed ? kAccentDeep : fill);
  painter.drawPath(path);
  painter.setClipping(false);
  // A 3-pixel accent bar along the bottom, inset 6 pixels on each side: on an 80-pixel tab it
  // spans 68 pixels.
  if (bSelected) painter.fillRect(QRectF(rect.left() + 6, rect.bottom() - 3, rect.width() - 12, 3), kAccent);
}

// Hover turns into an accent fill with an ink border; pressed sinks to the deepest slate.
void CaptionFace(QPainter& painter, const QRectF& rect, State enState) {
  switch (enState) {
    case State::Normal:
      Face(painter, rect, kAccentDeep, kAccent, 4);
      break;
    case State::Hover:
      Face(painter, rect, kAccent, kInk, 4);
      break;
    case State::Pressed:
      Face(painter, rect, kSlateDeep, kAccent, 4);
      break;
    case State::Disabled:
      Face(painter, rect, kSlateRaised, kLine, 4);
      break;
  }
}

// Every surface starts from a slate fill and ends with the same 1-pixel kLine border, drawn over
// whatever its case painted.
void Background(QPainter& painter, const QRectF& rect, Surface enSurface) {
  constexpr qreal kBand = kSkinTitleBand;
  painter.fillRect(rect, kSlate);
  switch (enSurface) {
    case Surface::Dialog:
    case Surface::Tabbed:
    case Surface::Pane: {
      // Tabbed surfaces use a 30-pixel band instead of the title band height, and the accent
      // stripe runs along the band's lower edge. Pane gets the band and the stripe but no card.
      const qreal dTop = enSurface == Surface::Tabbed ? 30 : kBand;
      painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), dTop), kSlateDeep);
      painter.fillRect(QRectF(rect.left(), dTop - kSkinTitleAccent, rect.width(), kSkinTitleAccent), kAccent);
      if (enSurface != Surface::Pane) {
        painter.setPen(QPen(kCardLine, 1));
        painter.setBrush(kCard);
        // The 4.5 offsets are a 4-pixel margin plus half a pixel for the 1-pixel pen; subtracting
        // 9 keeps the same margin on the right and at the bottom.
        painter.drawRoundedRect(
            QRectF(rect.left() + 4.5, dTop + 4.5, rect.width() - 9, rect.height() - dTop - 9), 4, 4);
      }
      break;
    }
    case Surface::Card:
      painter.setPen(QPen(kCardLine, 1));
      painter.setBrush(kCard);
      painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
      break;
    case Surface::Strip:
      painter.fillRect(rect, kSlateDeep);
      painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), kLine);
      break;
    case Surface::Well: {
      painter.fillRect(rect, kSlateDeep);
      // A faint camera outline in the middle of an empty picture area.
      const qreal dSide = std::min(rect.width(), rect.height()) / 4;
      // The outline is a quarter of the smaller side, drawn in kSlateRaised over kSlateDeep so it
      // stays faint.
      Icons::Camera(painter,
                    QRectF(rect.center().x() - dSide / 2, rect.center().y() - dSide / 2, dSide, dSide),
                    kSlateRaised);
      break;
    }
    case Surface::MainWindow:
      // The main window gets only the title band and its stripe, with no card.
      painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), kBand), kSlateDeep);
      painter.fillRect(QRectF(rect.left(), kBand - kSkinTitleAccent, rect.width(), kSkinTitleAccent),
                       kAccent);
      break;
  }
  painter.setPen(QPen(kLine, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
}

namespace Icons {
// The pen is one eighth of the width, and the cross sits in a box inset by a fifth on each side:
// for a 20-pixel box the pen is 2.5 wide and the lines run from 4 to 16.
void Close(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 8));
  const QRectF b = r.adjusted(r.width() / 5, r.height() / 5, -r.width() / 5, -r.height() / 5);
  p.drawLine(b.topLeft(), b.bottomRight());
  p.drawLine(b.topRight(), b.bottomLeft());
}

void Minimise(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 8));
  // A single bar one fifth of the height below centre, with the same side inset as Close.
  p.drawLine(QPointF(r.left() + r.width() / 5, r.center().y() + r.height() / 5),
             QPointF(r.right() - r.width() / 5, r.center().y() + r.height() / 5));
}

void Globe(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 12));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r.adjusted(1, 1, -1, -1));
  // The inner ellipse, inset 30% of the width on each side, draws a meridian; the horizontal line
  // is the equator.
  p.drawEllipse(r.adjusted(r.width() * 0.3, 1, -r.width() * 0.3, -1));
  p.drawLine(QPointF(r.left() + 1, r.center().y()), QPointF(r.right() - 1, r.center().y()));
}

void Gear(QPainter& p, const QRectF& r, const QColor& ink) {
  QPainterPath teeth;
  const QPointF c = r.center();
  const qreal dOuter = r.width() / 2, dInner = r.width() * 0.36;
  // Sixteen points at 22.5° steps alternate between the outer and inner radius, giving eight
  // pointed teeth. The first point starts the path and the rest extend it.
  for (int i = 0; i < 16; ++i) {
    const qreal dAngle = i * M_PI / 8;
    const qreal dRadius = (i % 2 == 0) ? dOuter : dInner;
    const QPointF point(c.x() + dRadius * std::cos(dAngle), c.y() + dRadius * std::sin(dAngle));
    i == 0 ? teeth.moveTo(point) : teeth.lineTo(point);
  }
  teeth.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(c, r.width() * 0.15, r.width() * 0.15);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // Subtracting the hole leaves the centre unpainted, so the face shows through it.
  p.drawPath(teeth.subtracted(hole));
}

void Info(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 12));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r.adjusted(1, 1, -1, -1));
  // The thicker pen draws the stem; drawPoint with a round cap gives a dot of the pen's width
  // above it.
  p.setPen(Stroke(ink, r.width() / 8));
  p.drawLine(QPointF(r.center().x(), r.center().y() - r.height() * 0.05),
             QPointF(r.center().x(), r.bottom() - r.height() * 0.25));
  p.drawPoint(QPointF(r.center().x(), r.top() + r.height() * 0.28));
}

void Link(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 10));
  p.setBrush(Qt::NoBrush);
  const qreal w = r.width() * 0.5, h = r.height() * 0.3;
  p.save();
  p.translate(r.center());
  p.rotate(-45);
  // Each link is half the width long, and the two overlap by a fifth of that around the centre:
  // one spans x from -0.9w to 0.1w, the other from -0.1w to 0.9w. Rotating by -45° tilts the pair
  // up to the right, and restore undoes the translate and rotate.
  p.drawRoundedRect(QRectF(-w * 0.9, -h / 2, w, h), h / 2, h / 2);
  p.drawRoundedRect(QRectF(-w * 0.1, -h / 2, w, h), h / 2, h / 2);
  p.restore();
}

Icon Arrow(int nDegrees) {
  // The triangle points along +x, with its tip at 0.8 of the half-width and its base at -0.4.
  // Rotating by nDegrees turns it clockwise on screen, so 0 points right, 90 points down and 180
  // points left.
  return [nDegrees](QPainter& p, const QRectF& r, const QColor& ink) {
    p.save();
    p.translate(r.center());
    p.rotate(nDegrees);
    const qreal s = r.width() / 2;
    QPainterPath path;
    path.moveTo(s * 0.8, 0);
    path.lineTo(-s * 0.4, -s * 0.7);
    path.lineTo(-s * 0.4, s * 0.7);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(path);
    p.restore();
  };
}

Icon Magnifier(bool bPlus) {
  return [bPlus](QPainter& p, const QRectF& r, const QColor& ink) {
    const qreal s = r.width();
    // The lens fills the top-left 68% square, and the handle runs from 0.6 of the side to the
    // bottom-right corner. The minus bar is always drawn; the vertical bar is added only for plus.
    const QRectF lens(r.left(), r.top(), s * 0.68, s * 0.68);
    p.setPen(Stroke(ink, s / 10));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(lens);
    p.drawLine(QPointF(r.left() + s * 0.6, r.top() + s * 0.6), r.bottomRight());
    const QPointF c = lens.center();
    p.drawLine(QPointF(c.x() - s * 0.16, c.y()), QPointF(c.x() + s * 0.16, c.y()));
    if (bPlus) p.drawLine(QPointF(c.x(), c.y() - s * 0.16), QPointF(c.x(), c.y() + s * 0.16));
  };
}

Icon Focus(bool bNear) {
  return [bNear](QPainter& p, const QRectF& r, const QColor& ink) {
    // Two chevrons pointing in (near) or out (far) around a dot.
    const qreal s = r.width() / 2;
    const QPointF c = r.center();
    p.setPen(Stroke(ink, r.width() / 10));
    p.setBrush(Qt::NoBrush);
    for (int nSide : {-1, 1}) {
      // nSide mirrors the chevron to each side of the dot. Near puts the tip at 0.35 and the base
      // at 0.95 of the half-width, so the chevrons point inward; far swaps the two.
      const qreal dTip = bNear ? s * 0.35 * nSide : s * 0.95 * nSide;
      const qreal dBase = bNear ? s * 0.95 * nSide : s * 0.35 * nSide;
      QPainterPath path;
      path.moveTo(c.x() + dBase, c.y() - s * 0.55);
      path.lineTo(c.x() + dTip, c.y());
      path.lineTo(c.x() + dBase, c.y() + s * 0.55);
      p.drawPath(path);
    }
    p.setBrush(ink);
    p.drawEllipse(c, s * 0.08, s * 0.08);
  };
}

Icon Iris(bool bOpen) {
  return [bOpen](QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(Stroke(ink, r.width() / 12));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    // The hole's radius is 30% of the width when open and 12% when closed.
    const qreal dHole = r.width() * (bOpen ? 0.3 : 0.12);
    p.setBrush(ink);
    p.drawEllipse(r.center(), dHole, dHole);
  };
}

void Play(QPainter& p, const QRectF& r, const QColor& ink) { Arrow(0)(p, r, ink); }

void Pause(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // Two bars, each 26% wide and 15% in from its side, one pixel short of the top and the bottom.
  const qreal w = r.width() * 0.26;
  p.drawRoundedRect(QRectF(r.left() + r.width() * 0.15, r.top() + 1, w, r.height() - 2), 1, 1);
  p.drawRoundedRect(QRectF(r.right() - r.width() * 0.15 - w, r.top() + 1, w, r.height() - 2), 1, 1);
}

void NextFrame(QPainter& p, const QRectF& r, const QColor& ink) {
  // The arrow's box starts a tenth of the width left of r and ends a fifth short of r's right
  // edge, which leaves room for the bar on the right.
  Arrow(0)(p, r.adjusted(-r.width() * 0.1, 0, -r.width() * 0.2, 0), ink);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRect(
      QRectF(r.right() - r.width() * 0.18, r.top() + r.height() * 0.15, r.width() * 0.14, r.height() * 0.7));
}

Icon Skip(bool bForward) {
  return [bForward](QPainter& p, const QRectF& r, const QColor& ink) {
    const int nDegrees = bForward ? 0 : 180;
    const qreal w = r.width() * 0.6;
    // Two arrows in boxes 60% wide at either end, so they overlap by a fifth of the width in the
    // middle.
    Arrow(nDegrees)(p, QRectF(r.left(), r.top(), w, r.height()), ink);
    Arrow(nDegrees)(p, QRectF(r.right() - w, r.top(), w, r.height()), ink);
  };
}

void Stop(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRoundedRect(r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.15), 2,
                    2);
}

// The ink is ignored: the dot is painted in kRecord in every state.
void Record(QPainter& p, const QRectF& r, const QColor&) {
  p.setPen(Qt::NoPen);
  p.setBrush(kRecord);
  p.drawEllipse(r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12));
}

void Refresh(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 10));
  p.setBrush(Qt::NoBrush);
  const QRectF ring = r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1);
  // Angles are in sixteenths of a degree: the arc starts 40° anticlockwise from three o'clock and
  // sweeps 280°, leaving an 80° gap. The tip is the arc's start point; its y offset is subtracted
  // because screen y grows downward.
  p.drawArc(ring, 40 * 16, 280 * 16);
  const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(qDegreesToRadians(40.0)),
                    ring.center().y() - ring.height() / 2 * std::sin(qDegreesToRadians(40.0)));
  QPainterPath head;
  // The arrow head is a small triangle laid around that tip.
  head.moveTo(tip + QPointF(r.width() * 0.22, -r.height() * 0.02));
  head.lineTo(tip + QPointF(-r.width() * 0.02, -r.height() * 0.22));
  head.lineTo(tip + QPointF(0, r.height() * 0.08));
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(head);
}

void SortList(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 10));
  for (int i = 0; i < 3; ++i) {
    // Three bars at 20%, 50% and 80% of the height, growing from 35% to 50% to 65% long. The
    // vertical line with two strokes at its foot forms the downward arrow.
    const qreal y = r.top() + r.height() * (0.2 + 0.3 * i);
    p.drawLine(QPointF(r.left(), y), QPointF(r.left() + r.width() * (0.35 + 0.15 * i), y));
  }
  const qreal x = r.right() - r.width() * 0.15;
  p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  p.drawLine(QPointF(x, r.bottom()), QPointF(x - r.width() * 0.15, r.bottom() - r.height() * 0.2));
  p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.width() * 0.15, r.bottom() - r.height() * 0.2));
}

void Camera(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // The body takes the left 68%. The lens is a triangle from 2% past the body to the right edge,
  // widening to the body's height.
  const QRectF body(r.left(), r.top() + r.height() * 0.25, r.width() * 0.68, r.height() * 0.5);
  p.drawRoundedRect(body, r.width() * 0.08, r.width() * 0.08);
  QPainterPath lens;
  lens.moveTo(body.right() + r.width() * 0.02, body.center().y());
  lens.lineTo(r.right(), body.top());
  lens.lineTo(r.right(), body.bottom());
  lens.closeSubpath();
  p.drawPath(lens);
}

void Snapshot(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 12));
  p.setBrush(Qt::NoBrush);
  const QRectF body(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.68);
  p.drawRoundedRect(body, r.width() * 0.1, r.width() * 0.1);
  p.drawEllipse(body.center(), r.width() * 0.2, r.width() * 0.2);
  // These three lines form the viewfinder hump on top of the body, spanning 30% to 70% of the
  // width.
  p.drawLine(QPointF(r.left() + r.width() * 0.3, body.top()),
             QPointF(r.left() + r.width() * 0.38, r.top() + r.height() * 0.08));
  p.drawLine(QPointF(r.left() + r.width() * 0.38, r.top() + r.height() * 0.08),
             QPointF(r.left() + r.width() * 0.62, r.top() + r.height() * 0.08));
  p.drawLine(QPointF(r.left() + r.width() * 0.62, r.top() + r.height() * 0.08),
             QPointF(r.left() + r.width() * 0.7, body.top()));
}

Icon Speaker(bool bOn) {
  return [bOn](QPainter& p, const QRectF& r, const QColor& ink) {
    QPainterPath cone;
    cone.moveTo(r.left(), r.top() + r.height() * 0.35);
    cone.lineTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.35);
    cone.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.1);
    cone.lineTo(r.left() + r.width() * 0.5, r.bottom() - r.height() * 0.1);
    cone.lineTo(r.left() + r.width() * 0.22, r.bottom() - r.height() * 0.35);
    cone.lineTo(r.left(), r.bottom() - r.height() * 0.35);
    cone.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(cone);
    // On draws two sound arcs from -50° to +50°, opening to the right; off draws a cross in
    // kRecord instead.
    p.setPen(Stroke(bOn ? ink : kRecord, r.width() / 11));
    p.setBrush(Qt::NoBrush);
    if (bOn) {
      p.drawArc(
          QRectF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.25, r.width() * 0.4, r.height() * 0.5),
          -50 * 16, 100 * 16);
      p.drawArc(
          QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.05, r.width() * 0.75, r.height() * 0.9),
          -50 * 16, 100 * 16);
    } else {
      p.drawLine(QPointF(r.left() + r.width() * 0.65, r.top() + r.height() * 0.32),
                 QPointF(r.right(), r.bottom() - r.height() * 0.32));
      p.drawLine(QPointF(r.right(), r.top() + r.height() * 0.32),
                 QPointF(r.left() + r.width() * 0.65, r.bottom() - r.height() * 0.32));
    }
  };
}

void Microphone(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // The corner radius equals half the capsule's width, so its ends are fully round. The arc
  // starting at 180° and sweeping 180° is the lower half-ring of the holder.
  p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.16, r.top(), r.width() * 0.32, r.height() * 0.6),
                    r.width() * 0.16, r.width() * 0.16);
  p.setPen(Stroke(ink, r.width() / 11));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(r.center().x() - r.width() * 0.3, r.top() + r.height() * 0.2, r.width() * 0.6,
                   r.height() * 0.55),
            180 * 16, 180 * 16);
  p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.75), QPointF(r.center().x(), r.bottom()));
  p.drawLine(QPointF(r.center().x() - r.width() * 0.2, r.bottom()),
             QPointF(r.center().x() + r.width() * 0.2, r.bottom()));
}

Icon Talk(bool bOn) {
  return [bOn](QPainter& p, const QRectF& r, const QColor& ink) {
    // The microphone takes the left 60%. Off adds a kRecord slash from the bottom-left corner to
    // the top of the microphone's right edge.
    const QRectF mic(r.left(), r.top(), r.width() * 0.6, r.height());
    Microphone(p, mic, ink);
    p.setPen(Stroke(bOn ? ink : kRecord, r.width() / 11));
    p.setBrush(Qt::NoBrush);
    if (bOn) {
      p.drawArc(QRectF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.15, r.width() * 0.3,
                       r.height() * 0.45),
                -60 * 16, 120 * 16);
      p.drawArc(QRectF(r.left() + r.width() * 0.45, r.top(), r.width() * 0.5, r.height() * 0.75), -60 * 16,
                120 * 16);
    } else {
      p.drawLine(QPointF(r.left(), r.bottom()), QPointF(mic.right(), r.top()));
    }
  };
}

void Pin(QPainter& p, const QRectF& r, const QColor& ink) {
  QPainterPath pin;
  const qreal rad = r.width() * 0.3;
  const QPointF c(r.center().x(), r.top() + rad + 1);
  pin.addEllipse(c, rad, rad);
  QPainterPath tail;
  tail.moveTo(c.x() - rad * 0.85, c.y() + rad * 0.5);
  tail.lineTo(c.x(), r.bottom());
  tail.lineTo(c.x() + rad * 0.85, c.y() + rad * 0.5);
  tail.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(c, rad * 0.4, rad * 0.4);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // The head circle united with the tail triangle, minus a hole 40% of the head's radius, is
  // filled as one shape so the hole stays see-through.
  p.drawPath(pin.united(tail).subtracted(hole));
}

void Clock(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 11));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r.adjusted(1, 1, -1, -1));
  p.drawLine(r.center(), QPointF(r.center().x(), r.top() + r.height() * 0.22));
  p.drawLine(r.center(), QPointF(r.center().x() + r.width() * 0.22, r.center().y()));
}

void Scan(QPainter& p, const QRectF& r, const QColor& ink) {
  // A sweep: an arc with a dot travelling on it.
  p.setPen(Stroke(ink, r.width() / 10));
  p.setBrush(Qt::NoBrush);
  // The rectangle's top moves down 20% and its bottom extends half the height below r, so the 20°
  // to 160° arc is the crown of a taller ellipse. The dot sits 20% below centre.
  p.drawArc(r.adjusted(1, r.height() * 0.2, -1, r.height() * 0.5), 20 * 16, 140 * 16);
  p.setBrush(ink);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(r.center().x(), r.center().y() + r.height() * 0.2), r.width() * 0.12,
                r.width() * 0.12);
}

void Copy(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 11));
  p.setBrush(Qt::NoBrush);
  // Two squares of 65% at opposite corners overlap to form the copy symbol.
  const qreal s = r.width() * 0.65;
  p.drawRoundedRect(QRectF(r.left(), r.top(), s, s), 2, 2);
  p.drawRoundedRect(QRectF(r.right() - s, r.bottom() - s, s, s), 2, 2);
}

Icon Chevron(bool bUp) {
  return [bUp](QPainter& p, const QRectF& r, const QColor& ink) {
    p.setPen(Stroke(ink, r.width() / 7));
    // Up puts the outer ends low and the point high; down swaps them.
    const qreal y0 = bUp ? r.bottom() - r.height() * 0.3 : r.top() + r.height() * 0.3;
    const qreal y1 = bUp ? r.top() + r.height() * 0.3 : r.bottom() - r.height() * 0.3;
    p.drawLine(QPointF(r.left() + r.width() * 0.15, y0), QPointF(r.center().x(), y1));
    p.drawLine(QPointF(r.center().x(), y1), QPointF(r.right() - r.width() * 0.15, y0));
  };
}

void Tick(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Stroke(ink, r.width() / 7));
  p.drawLine(QPointF(r.left() + r.width() * 0.15, r.center().y()),
             QPointF(r.left() + r.width() * 0.42, r.bottom() - r.height() * 0.2));
  p.drawLine(QPointF(r.left() + r.width() * 0.42, r.bottom() - r.height() * 0.2),
             QPointF(r.right() - r.width() * 0.12, r.top() + r.height() * 0.22));
}

void Exclamation(QPainter& p, const QRectF& r, const QColor& ink) {
  // The pen is a sixth of the width, so the round-capped point reads as a dot.
  p.setPen(Stroke(ink, r.width() / 6));
  p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.18),
             QPointF(r.center().x(), r.top() + r.height() * 0.58));
  p.drawPoint(QPointF(r.center().x(), r.bottom() - r.height() * 0.18));
}

void SdCard(QPainter& p, const QRectF& r, const QColor& ink) {
  QPainterPath card;
  // The card is inset 15% on each side and has its top-left corner cut off.
  const QRectF b = r.adjusted(r.width() * 0.15, 0, -r.width() * 0.15, 0);
  card.moveTo(b.left(), b.top() + b.height() * 0.25);
  card.lineTo(b.left() + b.width() * 0.3, b.top());
  card.lineTo(b.right(), b.top());
  card.lineTo(b.right(), b.bottom());
  card.lineTo(b.left(), b.bottom());
  card.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(card);
}

void Drive(QPainter& p, const QRectF& r, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // Two bars at 15% and 55% of the height, each 30% tall.
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.15, r.width(), r.height() * 0.3), 2, 2);
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.55, r.width(), r.height() * 0.3), 2, 2);
}
}  // namespace Icons
}  // namespace Art
