// Draws the skin artwork of the desktop program into OUTDIR/PictureSkin: every button strip, icon,
// frame and background picture, each at 1x and 2x ("name@2x.jpg").
//
//   skingen OUTDIR
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>
#include <vector>

#include "SkinPainter.h"
#include "ui/skin/SkinBackgrounds.h"

namespace {
using namespace Art;

// Paints one frame of a picture into its rectangle.
using FramePainter = std::function<void(QPainter&, const QRectF&, int nFrame)>;

// Each entry becomes one image file whose frames sit side by side from left to right, so the
// written image is frame.width() times nFrames wide; Write calls paint once for each frame index
// from 0 to nFrames minus 1.
struct Picture {
  QString szName;  // file name inside PictureSkin
  QSize frame;     // one frame, logical pixels
  int nFrames;
  FramePainter paint;
};

// The icon is captured by value because the returned painter runs later, inside Write; the full
// frame gets the deep slate first, and the face is inset one pixel on every side so that slate
// shows as a border around it.
FramePainter IconButton(Icon icon) {
  return [icon](QPainter& p, const QRectF& r, int nFrame) {
    p.fillRect(r, kSlateDeep);
    ButtonFace(p, r.adjusted(1, 1, -1, -1), StateOfFrame(nFrame), icon);
  };
}

FramePainter Tab(bool bSelected) {
  return [bSelected](QPainter& p, const QRectF& r, int nFrame) {
    TabFace(p, r, StateOfFrame(nFrame), bSelected);
  };
}

// Unlike IconButton, the frame is filled with the light card colour, and the face is inset by only
// half a pixel on each side.
FramePainter Caption() {
  return [](QPainter& p, const QRectF& r, int nFrame) {
    p.fillRect(r, kCard);
    CaptionFace(p, r.adjusted(0.5, 0.5, -0.5, -0.5), StateOfFrame(nFrame));
  };
}

// Check boxes and radio buttons sit on the light content panels (bDark: on slate).
FramePainter CheckMark(bool bRound, bool bSelected, bool bMuted, bool bDark) {
  // All four flags are captured by value so the painter keeps them after CheckMark returns.
  return [=](QPainter& p, const QRectF& r, int nFrame) {
    p.fillRect(r, bDark ? kSlate : kCard);
    // A muted variant forces Disabled for every frame, so all of its frames look alike whatever
    // the frame index.
    const State enState = bMuted ? State::Disabled : StateOfFrame(nFrame);
    // The border is the card line when disabled, a mid grey when normal, and the accent for hover
    // and pressed.
    const QColor border = enState == State::Disabled ? kCardLine
                          : enState == State::Normal ? QColor(0x7A, 0x86, 0x96)
                                                     : kAccent;
    // The fill depends on the state only when the mark is selected: muted ink when disabled, deep
    // accent when pressed, accent otherwise; an unselected mark is white in every state.
    const QColor fill = bSelected ? (enState == State::Disabled  ? kInkMuted
                                     : enState == State::Pressed ? kAccentDeep
                                                                 : kAccent)
                                  : QColor(Qt::white);
    // For the 14 by 14 frames used in the list, the box is 11 by 11.
    const QRectF box = r.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setRenderHint(QPainter::Antialiasing);
    // A selected mark is outlined in its own fill colour so outline and fill merge; only an
    // unselected mark shows the state border.
    p.setPen(QPen(bSelected ? fill : border, 1.2));
    p.setBrush(fill);
    if (bRound) {
      p.drawEllipse(box);
      if (bSelected) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The centre dot's radius is a fifth of the box width, for example 0.2 times 11, which is
        // 2.2 pixels.
        p.drawEllipse(box.center(), box.width() * 0.2, box.width() * 0.2);
      }
    } else {
      p.drawRoundedRect(box, 2.5, 2.5);
      // The tick is drawn one pixel inside the box, 9 by 9 for a 14 pixel frame.
      if (bSelected) Icons::Tick(p, box.adjusted(1, 1, -1, -1), Qt::white);
    }
  };
}

// The adapted painter ignores the frame index, so every frame is drawn the same; it is used for
// the single-frame pictures.
FramePainter Plain(std::function<void(QPainter&, const QRectF&)> paint) {
  return [paint](QPainter& p, const QRectF& r, int) { paint(p, r); };
}

FramePainter SurfacePicture(Art::Surface enSurface) {
  return Plain([enSurface](QPainter& p, const QRectF& r) { Background(p, r, enSurface); });
}

// The disc is green for OK and red for error, and its glyph is drawn white in a box inset by a
// fifth of the size on each side; for 16 by 16 that is 3.2 pixels, leaving a 9.6 pixel box.
FramePainter BalloonIcon(bool bError) {
  return Plain([bError](QPainter& p, const QRectF& r) {
    p.fillRect(r, QColor(0x31, 0x3A, 0x48));  // the balloon's own surface
    p.setPen(Qt::NoPen);
    p.setBrush(bError ? kRecord : kOk);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    const QRectF inner = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    bError ? Icons::Exclamation(p, inner, Qt::white) : Icons::Tick(p, inner, Qt::white);
  });
}

FramePainter EditFrame() {
  return Plain([](QPainter& p, const QRectF& r) {
    p.fillRect(r, kCard);
    p.setPen(QPen(QColor(77, 80, 87), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  });
}

// Hover uses the plain accent, pressed the raised slate, and normal or disabled the deep accent,
// so the idle arrow is darker than the hovered one.
FramePainter Dropdown() {
  return [](QPainter& p, const QRectF& r, int nFrame) {
    const State enState = StateOfFrame(nFrame);
    p.fillRect(r, Qt::white);
    const QColor fill = enState == State::Hover     ? kAccent
                        : enState == State::Pressed ? kSlateRaised
                                                    : kAccentDeep;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
    // The downward chevron fills the middle half of the frame, 9 by 9 for the 18 by 18 picture.
    Icons::Chevron(false)(
        p, r.adjusted(r.width() * 0.25, r.height() * 0.25, -r.width() * 0.25, -r.height() * 0.25), Qt::white);
  };
}

FramePainter Thumb(bool bVertical) {
  return Plain([bVertical](QPainter& p, const QRectF& r) {
    p.fillRect(r, kSlateDeep);
    p.setPen(QPen(kAccent, 1));
    p.setBrush(bVertical ? kSlateHover : kAccent);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(QPen(kInk, 1));
    for (int i = -1; i <= 1; ++i) {
      if (bVertical)
        p.drawLine(QPointF(r.left() + 4, r.center().y() + i * 3),
                   QPointF(r.right() - 4, r.center().y() + i * 3));
      else if (i == 0)
        p.drawLine(QPointF(r.center().x(), r.top() + 3), QPointF(r.center().x(), r.bottom() - 3));
    }
  });
}

// Frames 3 to 8: no recording, SD card off / on / recording, NAS on / recording; 0 to 2 empty.
FramePainter CameraStatus() {
  // Frames 0 to 2 and any index above 8 fall to the default case and keep only the deep slate
  // fill.
  return [](QPainter& p, const QRectF& r, int nFrame) {
    p.fillRect(r, kSlateDeep);
    const QRectF box = r.adjusted(2, 2, -2, -2);
    switch (nFrame) {
      case 3:
        Icons::Camera(p, box, kInkMuted);
        break;
      case 4:
        Icons::SdCard(p, box, kInkMuted);
        break;
      case 5:
        Icons::SdCard(p, box, kAccent);
        break;
      case 6:
        Icons::SdCard(p, box, kRecord);
        break;
      case 7:
        Icons::Drive(p, box, kAccent);
        break;
      case 8:
        Icons::Drive(p, box, kRecord);
        break;
      default:
        break;
    }
  };
}

// Every name ends in ".jpg" because main strips the last four characters before adding the scale
// suffixes; the round marks are appended after the literal list.
std::vector<Picture> Pictures() {
  const QSize title(28, 24), ptz(32, 30), tool(30, 26), pane(30, 28), transport(30, 30);
  std::vector<Picture> list = {
      // Title rows and dialog corners
      {"Btn_Close.jpg", title, 3, IconButton(Icons::Close)},
      {"Btn_Min.jpg", title, 3, IconButton(Icons::Minimise)},
      {"Btn_Language.jpg", title, 3, IconButton(Icons::Globe)},
      {"Btn_Config.jpg", title, 3, IconButton(Icons::Gear)},
      {"Btn_Version.jpg", title, 3, IconButton(Icons::Info)},
      {"Btn_Website.jpg", title, 3, IconButton(Icons::Link)},
      {"Btn_Tab_Main_Select.jpg", {105, 26}, 3, Tab(true)},
      {"Btn_Tab_Main_Unselect.jpg", {105, 26}, 3, Tab(false)},
      {"Btn_Tab_CamSet_Select.jpg", {88, 24}, 3, Tab(true)},
      {"Btn_Tab_CamSet_Unselect.jpg", {88, 24}, 3, Tab(false)},
      {"Btn_Tab_Config_Select.jpg", {100, 26}, 3, Tab(true)},
      {"Btn_Tab_Config_Unselect.jpg", {100, 26}, 3, Tab(false)},
      {"Btn_Apply_Gray.jpg", {80, 26}, 3, Caption()},
      {"Btn_Set.jpg", {64, 24}, 3, Caption()},
      // Pan, tilt, zoom, focus, iris
      {"Btn_LeftUp.jpg", ptz, 3, IconButton(Icons::Arrow(225))},
      {"Btn_Up.jpg", ptz, 3, IconButton(Icons::Arrow(270))},
      {"Btn_RightUp.jpg", ptz, 3, IconButton(Icons::Arrow(315))},
      {"Btn_Left.jpg", ptz, 3, IconButton(Icons::Arrow(180))},
      {"Btn_Right.jpg", ptz, 3, IconButton(Icons::Arrow(0))},
      {"Btn_LeftDown.jpg", ptz, 3, IconButton(Icons::Arrow(135))},
      {"Btn_Down.jpg", ptz, 3, IconButton(Icons::Arrow(90))},
      {"Btn_RightDown.jpg", ptz, 3, IconButton(Icons::Arrow(45))},
      {"Btn_ZoomIn.jpg", tool, 3, IconButton(Icons::Magnifier(true))},
      {"Btn_ZoomOut.jpg", tool, 3, IconButton(Icons::Magnifier(false))},
      {"Btn_Near.jpg", tool, 3, IconButton(Icons::Focus(true))},
      {"Btn_Far.jpg", tool, 3, IconButton(Icons::Focus(false))},
      {"Btn_Wide.jpg", tool, 3, IconButton(Icons::Iris(true))},
      {"Btn_Narrow.jpg", tool, 3, IconButton(Icons::Iris(false))},
      {"Btn_StartScan.jpg", tool, 3, IconButton(Icons::Scan)},
      {"Btn_StopScan.jpg", tool, 3, IconButton(Icons::Stop)},
      {"Btn_PresetSetting.jpg", tool, 3, IconButton(Icons::Pin)},
      {"Btn_PresetSchedule.jpg", tool, 3, IconButton(Icons::Clock)},
      // Device lists
      {"Btn_SortIP.jpg", tool, 3, IconButton(Icons::SortList)},
      {"Btn_SortCamera.jpg", tool, 3, IconButton(Icons::Camera)},
      {"Btn_ReSearchCam.jpg", tool, 3, IconButton(Icons::Refresh)},
      {"Btn_Scroll_Up.jpg", {16, 16}, 3, IconButton(Icons::Chevron(true))},
      {"Btn_Scroll_Down.jpg", {16, 16}, 3, IconButton(Icons::Chevron(false))},
      {"Btn_Thumb_V.jpg", {14, 30}, 1, Thumb(true)},
      {"Pic_CamStatus.jpg", {16, 16}, 9, CameraStatus()},
      // Shortcut and information panes
      {"Btn_Snapshot.jpg", pane, 3, IconButton(Icons::Snapshot)},
      {"Btn_PCSpeakOpen.jpg", pane, 3, IconButton(Icons::Speaker(true))},
      {"Btn_PCSpeakClose.jpg", pane, 3, IconButton(Icons::Speaker(false))},
      {"Btn_CamMicSet.jpg", pane, 3, IconButton(Icons::Microphone)},
      {"Btn_StartSdRec.jpg", pane, 2, IconButton(Icons::Record)},
      {"Btn_StopSdRec.jpg", pane, 1, IconButton(Icons::Stop)},
      {"Btn_StreamHealth.jpg", pane, 3, IconButton(Icons::Info)},
      {"Btn_TalkStart.jpg", pane, 3, IconButton(Icons::Talk(false))},
      {"Btn_TalkStop.jpg", pane, 3, IconButton(Icons::Talk(true))},
      {"Btn_Copy.jpg", {22, 20}, 3, IconButton(Icons::Copy)},
      {"Btn_Round.jpg", {26, 26}, 3, IconButton(Icons::Refresh)},
      // Playback
      {"Btn_PlayRec.jpg", transport, 3, IconButton(Icons::Play)},
      {"Btn_PauseRec.jpg", transport, 3, IconButton(Icons::Pause)},
      {"Btn_NextFrame.jpg", transport, 3, IconButton(Icons::NextFrame)},
      {"Btn_PreMinute.jpg", {20, 16}, 3, IconButton(Icons::Skip(false))},
      {"Btn_NextMinute.jpg", {20, 16}, 3, IconButton(Icons::Skip(true))},
      {"Slide.jpg", {10, 14}, 1, Thumb(false)},
      // Check boxes, radio buttons, combo arrow, edit frames, balloon icons
      {"ChkBtn_Box_Select.jpg", {14, 14}, 1, CheckMark(false, true, false, false)},
      {"ChkBtn_Box_Unselect.jpg", {14, 14}, 1, CheckMark(false, false, false, false)},
      {"Dropdown.jpg", {18, 18}, 3, Dropdown()},
      // Edit frames are stretched over their controls: sized near their use to stay sharp.
      {"Edit_Big.jpg", {120, 26}, 1, EditFrame()},
      {"Edit_Small.jpg", {60, 26}, 1, EditFrame()},
      {"Edit_PTZSpeed.jpg", {46, 24}, 1, EditFrame()},
      {"Edit_UpdateCamList.jpg", {200, 160}, 1, EditFrame()},
      {"Balloon_OK.jpg", {16, 16}, 1, BalloonIcon(false)},
      {"Balloon_Error.jpg", {16, 16}, 1, BalloonIcon(true)},
      // Window backgrounds given as files
      {"Dlg_Main.jpg", {1026, 736}, 1, SurfacePicture(Art::Surface::MainWindow)},
      {"Dlg_CameraMicSet.jpg", {350, 203}, 1, SurfacePicture(Art::Surface::Dialog)},
      {"Dlg_CamSet_Color.jpg", {273, 194}, 1, SurfacePicture(Art::Surface::Card)},
      {"Dlg_CamSet_Cam_TW9910.jpg", {273, 194}, 1, SurfacePicture(Art::Surface::Card)},
      {"Pic_Video_Background.jpg", {727, 545}, 1, SurfacePicture(Art::Surface::Well)},
  };
  // Each variant adds a selected and an unselected round mark, six files in all; the empty suffix
  // names the base pair, and "_Gray" gives for example ChkBtn_Round_Select_Gray.jpg.
  const struct {
    const char* pszSuffix;
    bool bMuted;
    bool bDark;
  } radioVariants[] = {{"", false, false}, {"_Gray", true, false}, {"_Bright", false, true}};
  for (const auto& variant : radioVariants) {
    list.push_back({QString("ChkBtn_Round_Select%1.jpg").arg(variant.pszSuffix),
                    {14, 14},
                    3,
                    CheckMark(true, true, variant.bMuted, variant.bDark)});
    list.push_back({QString("ChkBtn_Round_Unselect%1.jpg").arg(variant.pszSuffix),
                    {14, 14},
                    3,
                    CheckMark(true, false, variant.bMuted, variant.bDark)});
  }
  return list;
}

// The look of each built-in background by what the window is.
Art::Surface SurfaceOfBackground(int nNumber) {
  // Any number not listed here falls back to the Dialog surface.
  switch (nNumber) {
    case 451:
      return Art::Surface::Strip;  // shortcut pane
    case 445:
      return Art::Surface::Well;  // snapshot picture area
    case 446:
    case 449:
    case 465:
    case 480:
      return Art::Surface::Pane;  // device lists
    case 458:
      return Art::Surface::Tabbed;  // camera-setting pane
    case 452:
    case 453:
    case 459:
    case 460:
    case 461:
    case 462:
    case 463:
    case 467:
    case 469:
    case 472:
    case 474:
    case 475:
    case 476:
    case 479:
    case 483:
      return Art::Surface::Card;  // panes and pages inside other windows
    default:
      return Art::Surface::Dialog;
  }
}

// The canvas holds all frames at the given scale; for example Btn_Close, 28 by 24 with 3 frames at
// scale 2, gives a 168 by 48 image.
bool Write(const QString& szFile, QSize size, int nFrames, const FramePainter& paint, int nScale) {
  QImage image(size.width() * nFrames * nScale, size.height() * nScale, QImage::Format_RGB32);
  // RGB32 has no transparency, so every pixel that no frame painter touches stays slate instead of
  // undefined.
  image.fill(kSlate);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Scaling the painter lets every frame painter work in logical pixels for both the 1x and the 2x
  // file.
  painter.scale(nScale, nScale);
  for (int nFrame = 0; nFrame < nFrames; ++nFrame) {
    const QRectF rect(nFrame * size.width(), 0, size.width(), size.height());
    // Saving and restoring around each frame keeps the clip, pen, brush and render hints that one
    // frame painter sets from reaching the next, and the clip stops any frame from drawing into
    // its neighbours.
    painter.save();
    painter.setClipRect(rect);
    paint(painter, rect, nFrame);
    painter.restore();
  }
  // Painting is ended before saving so the image is no longer in use by the painter.
  painter.end();
  // On failure the error is printed and false is returned, but the caller goes on with the other
  // pictures.
  if (image.save(szFile, "JPEG", 95)) return true;
  std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(szFile));
  return false;
}

// The 1x file is written first, and because && short-circuits, the 2x file is not attempted when
// the 1x write fails.
bool WriteBothScales(const QString& szBase, QSize size, int nFrames, const FramePainter& paint) {
  return Write(szBase + ".jpg", size, nFrames, paint, 1) &&
         Write(szBase + "@2x.jpg", size, nFrames, paint, 2);
}
}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is set only when none is chosen, and before the application object is
  // built, so the tool runs without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // A wrong argument count exits with 2, kept apart from the exit code 1 used for write failures.
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen OUTDIR\n");
    return 2;
  }
  const QDir skin(QString::fromLocal8Bit(argv[1]) + "/PictureSkin");
  // Creating the Background subdirectory creates PictureSkin with it, so one call prepares both
  // output folders.
  if (!QDir().mkpath(skin.filePath("Background"))) {
    std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(skin.path()));
    return 1;
  }
  bool bOk = true;
  for (const Picture& picture : Pictures()) {
    // The ".jpg" is chopped off so WriteBothScales can append ".jpg" and "@2x.jpg" itself.
    const QString szBase = skin.filePath(picture.szName.chopped(4));
    // WriteBothScales is called before && bOk so every picture is still attempted after an earlier
    // failure.
    bOk = WriteBothScales(szBase, picture.frame, picture.nFrames, picture.paint) && bOk;
  }
  // The built-in backgrounds are written as single frames named by their number under Background,
  // at the size given in each entry.
  for (const SkinBackgroundEntry& entry : kSkinBackgrounds) {
    const QString szBase = skin.filePath(QString("Background/%1").arg(entry.nNumber));
    bOk = WriteBothScales(szBase, {entry.nWidth, entry.nHeight}, 1,
                          SurfacePicture(SurfaceOfBackground(entry.nNumber))) &&
          bOk;
  }
  // The exit code is 1 if any single file could not be written.
  return bOk ? 0 : 1;
}
