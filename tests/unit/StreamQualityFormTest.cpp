// The stream-settings form: lists by camera kind, what the camera's values select, the proposed bit
// rate and the checks with their texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/StreamQualityForm.h"
#include "lang/TextIds.h"

namespace {

constexpr uint32_t UI_TYPE_M = 2;   // category whose type 1 has no HD
constexpr uint32_t UI_TYPE_HD = 3;  // any type has HD
// Paired with UI_TYPE_M, this type gives the reduced lists; the cases below get 4 resolutions for
// such a camera unless it reports 1080p, or a recorder in the HD category stands behind it.
constexpr uint32_t TYPE_WITHOUT_HD = 1;

// The few capability and report fields the form reads. The defaults make an NTSC camera
// (byVideoStandard 0; the PAL cases use 1) in the HD category, without 1080p and without a
// frame-rate table.
struct Camera {
  uint32_t dwUIType = UI_TYPE_HD;
  uint32_t dwType = 0;
  uint8_t byVideoStandard = 0;
  bool bHd1080p = false;
  std::vector<int8_t> customFps;  // empty: the camera has no table of its own
};

// Writes a Camera into a DeviceInfo. A non-empty customFps also sets both the support flag and the
// query-done flag. The table counts only with both: clearing bCmdGetFrameRange afterwards leaves
// the form on its ten built-in rates.
void Describe(DeviceInfo& device, const Camera& camera) {
  device.stCapabilityInfo.dwCameraUIType = camera.dwUIType;
  device.stCapabilityInfo.dwCameraType = camera.dwType;
  device.stCapabilityInfo.bSupportHD1080p = camera.bHd1080p ? 1 : 0;
  device.stVideoReport.byVideoStandard = camera.byVideoStandard;
  if (camera.customFps.empty()) return;
  device.stQueryDone.bFrameRangeSupport = 1;
  device.stQueryDone.bCmdGetFrameRange = 1;
  device.stFrameRange.nCount = static_cast<int8_t>(camera.customFps.size());
  for (size_t i = 0; i < camera.customFps.size(); ++i)
    device.stFrameRange.nFrameRates[i] = camera.customFps[i];
}

// Reduces list entries to their protocol values, so a whole list is checked with one vector
// comparison.
std::vector<uint32_t> Data(const std::vector<StreamEntry>& entries) {
  std::vector<uint32_t> data;
  for (const StreamEntry& entry : entries) data.push_back(entry.ulData);
  return data;
}

// A PAL camera of the category whose type 1 has no HD: no 1080p report, no table of its own. The
// recording and bit-rate tests reuse it.
const Camera kPalWithoutHd{UI_TYPE_M, TYPE_WITHOUT_HD, 1, false, {}};

TEST(StreamQualityFormTest, ListsAndPalByCameraKind) {
  struct Case {
    const char* szName;
    StreamFormKind enKind;
    Camera camera;
    std::optional<Camera> recorder;
    size_t nResCount;
    bool bPal;
    size_t nFormatCount;
  } const cases[] = {
      {"rtsp: HD category, no 1080p report",
       StreamFormKind::Rtsp,
       {UI_TYPE_HD, 0, 1, false, {}},
       {},
       4,
       false,
       3},
      {"rtsp: 1080p reported, PAL",
       StreamFormKind::Rtsp,
       {UI_TYPE_M, TYPE_WITHOUT_HD, 1, true, {}},
       {},
       5,
       true,
       3},
      {"rtsp: NTSC", StreamFormKind::Rtsp, {UI_TYPE_M, TYPE_WITHOUT_HD, 0, false, {}}, {}, 4, false, 3},
      {"recording: HD category", StreamFormKind::Recording, {UI_TYPE_HD, 0, 1, false, {}}, {}, 5, false, 0},
      {"recording: channel of an HD recorder", StreamFormKind::Recording, kPalWithoutHd,
       Camera{UI_TYPE_HD, 0, 0, false, {}}, 5, false, 0},
      {"recording: PAL without HD", StreamFormKind::Recording, kPalWithoutHd, {}, 4, true, 0},
  };
  // Every case expects ten rates, since no camera here has a table of its own. The rtsp form
  // offers three encodings and the recording form none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    DeviceInfo device, recorder;
    Describe(device, c.camera);
    if (c.recorder) Describe(recorder, *c.recorder);
    // When a recorder is given it decides HD and PAL. The "channel of an HD recorder" case gets 5
    // resolutions and no PAL, though its channel camera alone is PAL without HD.
    const CStreamQualityForm form(device, c.recorder ? &recorder : nullptr, c.enKind);
    EXPECT_EQ(form.ResEntries().size(), c.nResCount);
    EXPECT_EQ(form.IsPal(), c.bPal);
    EXPECT_EQ(form.FormatEntries().size(), c.nFormatCount);
    EXPECT_EQ(form.FpsEntries().size(), 10u);
  }
}

// Each form shows its own camera's frame rates, whatever camera another window loaded last.
TEST(StreamQualityFormTest, FrameRateListBelongsToItsCamera) {
  DeviceInfo custom, builtin, notArrived;
  Describe(custom, {UI_TYPE_HD, 0, 0, false, {5, 12, 20}});
  Describe(builtin, {});
  Describe(notArrived, {UI_TYPE_HD, 0, 0, false, {5, 12, 20}});
  notArrived.stQueryDone.bCmdGetFrameRange = 0;
  const CStreamQualityForm customForm(custom, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm builtinForm(builtin, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm notArrivedForm(notArrived, nullptr, StreamFormKind::Rtsp);
  EXPECT_EQ(Data(customForm.FpsEntries()), (std::vector<uint32_t>{5, 12, 20}));
  EXPECT_EQ(customForm.FpsEntries()[2].szText, u"20");
  EXPECT_EQ(Data(builtinForm.FpsEntries()), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 10, 15, 30}));
  // One built-in entry stands for both NTSC 30 and PAL 25; its value stays 30.
  EXPECT_EQ(builtinForm.FpsEntries()[9].szText, u"30/25");
  EXPECT_EQ(notArrivedForm.FpsEntries().size(), 10u);
  // Asked again after two other forms were built from other cameras, the first form still holds
  // its own three rates.
  EXPECT_EQ(Data(customForm.FpsEntries()), (std::vector<uint32_t>{5, 12, 20}));
}

TEST(StreamQualityFormTest, CameraValuesSelectOnlyWhatTheListsHold) {
  DeviceInfo plain, custom, hd;
  Describe(plain, {});
  Describe(custom, {UI_TYPE_HD, 0, 0, false, {5, 12, 20}});
  Describe(hd, {UI_TYPE_HD, 0, 0, true, {}});
  const CStreamQualityForm plainForm(plain, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm customForm(custom, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm hdForm(hd, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm recordingForm(plain, nullptr, StreamFormKind::Recording);
  struct Case {
    const char* szName;
    const CStreamQualityForm& form;
    StreamValues values;
    int nFps, nRes, nFormat;
  } const cases[] = {
      {"NTSC rates", plainForm, {30, 7, 2, 512}, 9, 2, 1},
      {"PAL rate selects its NTSC partner", plainForm, {25, 8, 3, 512}, 9, 3, 2},
      {"old resolution number", plainForm, {12, 3, 1, 512}, 8, 1, 0},
      {"rate outside the built-in list", plainForm, {20, 6, 1, 512}, -1, -1, 0},
      {"1080p without the entry", plainForm, {1, 9, 1, 512}, 0, -1, 0},
      {"1080p with the entry", hdForm, {1, 9, 1, 512}, 0, 4, 0},
      {"unknown encodings select nothing", plainForm, {1, 2, 0, 512}, 0, 0, -1},
      {"encoding 7", plainForm, {1, 2, 7, 512}, 0, 0, -1},
      {"custom list", customForm, {20, 2, 1, 512}, 2, 0, 0},
      {"built-in rate not in the custom list", customForm, {30, 2, 1, 512}, -1, 0, 0},
      {"form without encoding", recordingForm, {30, 2, 1, 512}, 9, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // Select turns the camera's numbers into list indices, with -1 where a list lacks the value.
    // For example, fps 30 and its PAL partner 25 both give index 9, resolution 7 gives 2 and
    // encoding 3 gives 2. Resolution 9 gives index 4 only when 1080p is reported. The bit rate
    // passes through as 512 in every case.
    const StreamChoice choice = c.form.Select(c.values);
    EXPECT_EQ(choice.nFps, c.nFps);
    EXPECT_EQ(choice.nRes, c.nRes);
    EXPECT_EQ(choice.nFormat, c.nFormat);
    EXPECT_EQ(choice.nBitrate, 512);
  }
}

// The fps and resolution arguments are indices into the form's lists, not protocol values. Index 3
// is 4 fps, so PAL CIF is proposed at 80 and NTSC CIF at 75 kbps.
TEST(StreamQualityFormTest, ProposedBitrate) {
  DeviceInfo pal, ntsc, custom, hd;
  Describe(pal, kPalWithoutHd);
  Describe(ntsc, {UI_TYPE_M, TYPE_WITHOUT_HD, 0, false, {}});
  Describe(custom, {UI_TYPE_M, TYPE_WITHOUT_HD, 1, false, {5, 12, 20}});
  Describe(hd, {UI_TYPE_HD, 0, 1, true, {}});
  const CStreamQualityForm palForm(pal, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm ntscForm(ntsc, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm customForm(custom, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm hdForm(hd, nullptr, StreamFormKind::Rtsp);
  struct Case {
    const char* szName;
    const CStreamQualityForm& form;
    int nFps, nRes;
    uint32_t ulKbps;
  } const cases[] = {
      {"PAL CIF 4 fps", palForm, 3, 1, 80},
      {"NTSC CIF 4 fps", ntscForm, 3, 1, 75},
      {"PAL D1 30/25", palForm, 9, 2, 1000},
      {"HD category is never PAL", hdForm, 3, 1, 75},
      {"1080p", hdForm, 9, 4, 0},
      {"custom frame rates", customForm, 1, 1, 0},
      {"no frame rate", palForm, -1, 1, 0},
      {"no resolution", palForm, 3, -1, 0},
      {"resolution past the list", palForm, 3, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // 0 means no proposal: 1080p, a custom rate table, a missing index or a resolution past the
    // list. An HD-category camera gets NTSC figures even with byVideoStandard 1.
    EXPECT_EQ(c.form.ProposedBitrate(c.nFps, c.nRes), c.ulKbps);
  }
}

TEST(StreamQualityFormTest, ChecksInOrderWithTheirTexts) {
  DeviceInfo device;
  Describe(device, {});
  const CStreamQualityForm rtsp(device, nullptr, StreamFormKind::Rtsp);
  const CStreamQualityForm recording(device, nullptr, StreamFormKind::Recording);
  struct Case {
    const char* szName;
    const CStreamQualityForm& form;
    StreamChoice choice;
    std::optional<uint32_t> dwTextId;
    std::vector<int64_t> args;
    int nField;
  } const cases[] = {
      {"nothing chosen", rtsp, {-1, -1, -1, 0}, IDS_HINT_VALUE_EMPTY_ERROR, {}, STREAM_FPS},
      {"no resolution", rtsp, {0, -1, -1, 0}, IDS_HINT_VALUE_EMPTY_ERROR, {}, STREAM_RES},
      {"resolution past the list", rtsp, {0, 4, 0, 100}, IDS_HINT_VALUE_EMPTY_ERROR, {}, STREAM_RES},
      {"no encoding", rtsp, {0, 0, -1, 0}, IDS_HINT_VALUE_EMPTY_ERROR, {}, STREAM_FORMAT},
      {"bit rate 0", rtsp, {0, 0, 0, 0}, IDS_HINT_MINIMAL_BPS, {1}, STREAM_BITRATE},
      {"bit rate that would wrap", rtsp, {0, 0, 0, 70000}, IDS_HINT_RANGE_ERROR, {1, 10000}, STREAM_BITRATE},
      {"bit rate 10001", rtsp, {0, 0, 0, 10001}, IDS_HINT_RANGE_ERROR, {1, 10000}, STREAM_BITRATE},
      {"bit rate 1", rtsp, {0, 0, 0, 1}, {}, {}, 0},
      {"bit rate 10000", rtsp, {9, 3, 2, 10000}, {}, {}, 0},
      {"no encoding offered", recording, {0, 0, -1, 100}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // Check reports only the first failure, in the order frame rate, resolution, encoding, bit
    // rate. A resolution index past the list counts as empty. The recording form skips the
    // encoding check because it offers none. Bit rates must lie in 1 to 10000, and 70000 is
    // reported as out of range; args carry those limits for the text.
    const Validation error = c.form.Check(c.choice);
    ASSERT_EQ(error.has_value(), c.dwTextId.has_value());
    if (!error) continue;
    EXPECT_EQ(error->dwTextId, *c.dwTextId);
    EXPECT_EQ(error->args, c.args);
    EXPECT_EQ(error->nField, c.nField);
  }
}

TEST(StreamQualityFormTest, ValuesAreTheProtocolNumbersOfTheChoice) {
  DeviceInfo device;
  Describe(device, {UI_TYPE_HD, 0, 1, true, {}});
  const CStreamQualityForm form(device, nullptr, StreamFormKind::Rtsp);
  // A PAL camera's 25 fps goes back as 30, the numbers of the list.
  const StreamValues values = form.Values(form.Select({25, 9, 2, 4000}));
  EXPECT_EQ(values.ulFps, 30u);
  EXPECT_EQ(values.ulRes, 9u);
  EXPECT_EQ(values.ulFormat, 2u);
  EXPECT_EQ(values.nBitrate, 4000);
}

}  // namespace
