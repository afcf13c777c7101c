/*
 * Checks CamSetVisibility, which turns the live mode, the camera kind and the tab into a
 * CamSetView of a flag and a page, against a table of combinations. In every row the expected flag
 * equals bLive, except for a CHILD, whose rows get neither flag nor page.
 */
#include <gtest/gtest.h>

#include "device/CamSetPages.h"

namespace {

struct VisibilityCase {
  bool bLive;
  CameraKind enKind;
  CamSetTab enTab;
  CamSetView expected;
};

// A PARENT shows only the PTZ page. Outside live view only the Color page is shown. The IMAGE tab
// has no page even for a live SINGLE camera.
const VisibilityCase kCases[] = {
    {true, SINGLE, CAMSET_TAB_PTZ, {true, CamSetPage::Ptz}},
    {true, PARENT, CAMSET_TAB_PTZ, {true, CamSetPage::Ptz}},
    {false, SINGLE, CAMSET_TAB_PTZ, {false, CamSetPage::None}},
    {true, SINGLE, CAMSET_TAB_QUALITY, {true, CamSetPage::Quality}},
    {true, PARENT, CAMSET_TAB_QUALITY, {true, CamSetPage::None}},
    {false, SINGLE, CAMSET_TAB_QUALITY, {false, CamSetPage::None}},
    {true, SINGLE, CAMSET_TAB_COLOR, {true, CamSetPage::Color}},
    {false, SINGLE, CAMSET_TAB_COLOR, {false, CamSetPage::Color}},  // stays outside live view
    {true, PARENT, CAMSET_TAB_COLOR, {true, CamSetPage::None}},
    {true, SINGLE, CAMSET_TAB_IMAGE, {true, CamSetPage::None}},
    // A recorder's channel: nothing, in every tab and mode.
    {true, CHILD, CAMSET_TAB_PTZ, {false, CamSetPage::None}},
    {true, CHILD, CAMSET_TAB_QUALITY, {false, CamSetPage::None}},
    {false, CHILD, CAMSET_TAB_COLOR, {false, CamSetPage::None}},
};

TEST(CamSetPagesTest, VisibilityByModeKindAndTab) {
  // The mode, kind and tab go into the failure message so that a failing row can be told apart
  // from the others in the loop.
  for (const VisibilityCase& c : kCases)
    EXPECT_EQ(CamSetVisibility(c.bLive, c.enKind, c.enTab), c.expected)
        << "live " << c.bLive << " kind " << c.enKind << " tab " << c.enTab;
}

}  // namespace
