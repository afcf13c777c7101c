/*
 * Maps the live flag, camera kind and tab to whether the tab buttons show and which page shows.
 */
#include "device/CamSetPages.h"

CamSetView CamSetVisibility(bool bLive, CameraKind enKind, CamSetTab enTab) {
  if (enKind == CHILD) return {};
  CamSetView view;
  view.bTabs = bLive;
  switch (enTab) {
    case CAMSET_TAB_PTZ:
      if (bLive) view.enPage = CamSetPage::Ptz;
      break;
    case CAMSET_TAB_QUALITY:
      // A live PARENT on the quality tab gives tabs shown with page None.
      if (bLive && enKind != PARENT) view.enPage = CamSetPage::Quality;
      break;
    case CAMSET_TAB_COLOR:
      if (enKind != PARENT) view.enPage = CamSetPage::Color;
      break;
    case CAMSET_TAB_IMAGE:
      break;
  }
  return view;
}
