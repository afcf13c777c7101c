#pragma once
// What the live commands (talk, listen, watch, snapshot, playback) share: their command line, finding the
// camera and passing its password test, the video container, the live-view selection and the
// request for the camera's own media stream, and a bounded run of the event loop.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSession.h"
#include "media/RtspUrl.h"
#include "media/VideoContainer.h"

struct LiveCommandOptions {
  CCameraTarget target{""};
  std::vector<std::string> values;  // positional arguments after CAMERA
  unsigned uWait_s = 15;            // to find the camera and get its answers
  bool bPasswordStdin = false;
  bool bJson = false;
  std::map<std::string, std::string> options;  // the command's own valued options
};

// Parses "CAMERA [VALUE...] [--wait S] [--password-stdin] [--json] [own options]"; prints the
// reason and returns nothing on a bad command line.
std::optional<LiveCommandOptions> ParseLiveCommand(const char* szCommand,
                                                   const std::vector<std::string>& args, size_t nValues,
                                                   const std::vector<std::string>& ownOptions);
// A number of seconds in 1..3600 (the option's value or the fallback); prints the reason when bad.
std::optional<unsigned> SecondsOption(const LiveCommandOptions& options, const char* szName,
                                      unsigned uFallback);

// Pictures the container draws; a command that wants them counts or keeps them.
class CCountingFrameSink final : public IFrameSink {
 public:
  void OnVideoPicture(const VideoPicture& picture) override;
  uint32_t Pictures() const;
  uint32_t Width() const;
  uint32_t Height() const;

 private:
  mutable std::mutex m_mutex;
  uint32_t m_dwPictures = 0;
  uint32_t m_nWidth = 0, m_nHeight = 0;
};

class CLiveSession final : private INotifySink {
 public:
  // bLivePlayer: the container plays the camera's RTSP stream on selection; otherwise the live view
  // shows nothing of its own (the command asks for the camera's own media stream instead).
  CLiveSession(CAppContext& app, CPollEventLoop& loop, const LiveCommandOptions& options, bool bLivePlayer);
  ~CLiveSession();

  // Finds the camera, waits for its answers and passes the password test; EXIT_OK or the exit code
  // (EXIT_NOT_FOUND, the reason printed, when its record was forgotten meanwhile).
  int Prepare();
  // Creates the container, gives it the stream name as the device lists do, and selects the camera
  // for live view; the container is then in mode 1. EXIT_OK, or EXIT_STARTUP_FAILED (the reason
  // printed) when the media sockets could not be opened, or EXIT_NOT_FOUND when the camera's
  // record is gone.
  int SelectLive(LiveSource enSource, const std::string& szStream = RTSP_MAIN_STREAM);
  // Creates the container and selects the camera for record playback (play type 2): the device
  // manager asks for the playback stream and the container shows it in mode 2.
  int SelectPlayback();
  // The live stream of the camera's own media (start video with the live view's stream kind).
  bool StartOwnStream();
  // Ends the selection: the device manager stops the video and the container stops sound.
  void EndSelection();
  // What to do again after the device manager restarted the selected camera's video (it does so
  // when a camera-port answer comes in): the restart stops the camera's streams and its sound
  // channels and the container's listening and talking. Run from RunFor.
  void SetRestartAction(std::function<void()> fnRestart) { m_fnRestart = std::move(fnRestart); }
  // Runs the loop for the time or until done() holds; fnEverySecond runs once a second.
  void RunFor(uint32_t uDuration_ms, const std::function<bool()>& done = {},
              const std::function<void()>& fnEverySecond = {});

  // The camera's id, kept across every wait.
  uint32_t CameraId() const { return m_dwDVIPID; }
  // The camera's record while it is selected (the device manager never forgets the selected
  // camera); after EndSelection only CameraId holds.
  DeviceInfo& Device();
  CVideoContainer& Container() { return *m_pContainer; }
  CCountingFrameSink& Pictures() { return m_pictures; }
  CAppContext& App() { return m_app; }
  CPollEventLoop& Loop() { return m_loop; }

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  // The container, initialised and registered; EXIT_OK or EXIT_STARTUP_FAILED (reason printed).
  int CreateContainer(LiveSource enSource);
  // Selects the camera with the play type; EXIT_OK or EXIT_NOT_FOUND (printed) when it is gone.
  int Select(uint32_t enPlayType);

  CAppContext& m_app;
  CPollEventLoop& m_loop;
  const LiveCommandOptions& m_options;
  const bool m_bLivePlayer;
  CCliSession m_session;
  uint32_t m_dwDVIPID = 0;
  CCountingFrameSink m_pictures;
  std::unique_ptr<CVideoContainer> m_pContainer;
  bool m_bSelected = false;
  bool m_bRestarted = false;
  std::function<void()> m_fnRestart;
};
