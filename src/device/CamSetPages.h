#pragma once
// Which part of the camera-setting pane shows: the tab buttons and the one page for the current
// tab, by the selection's play type and the kind of the selected camera.
#include <cstdint>

#include "protocol/CameraItem.h"

enum CamSetTab : int {
  CAMSET_TAB_PTZ = 0,
  CAMSET_TAB_IMAGE = 1,
  CAMSET_TAB_QUALITY = 2,
  CAMSET_TAB_COLOR = 3
};
enum class CamSetPage { None, Ptz, Quality, Color };

struct CamSetView {
  bool bTabs = false;
  CamSetPage enPage = CamSetPage::None;
  bool operator==(const CamSetView&) const = default;
};

// bLive: a camera is selected for live video (play type 1). A channel of a recorder shows neither
// tabs nor pages; a recorder has no quality or colour page; the colour page stays when the live
// view ends. The sensor pages of tab 1 are not reachable from a tab button and show nothing.
CamSetView CamSetVisibility(bool bLive, CameraKind enKind, CamSetTab enTab);
