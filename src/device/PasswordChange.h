#pragma once
// Changing a camera's password: the request goes out once, and only when the camera answers that
// it took the new password is the new password stored for the camera and its proof renewed. A
// refused or unanswered change leaves the stored password as it was, so the next video request
// still carries a proof the camera accepts.
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "device/CameraSelection.h"
#include "platform/EventLoop.h"
#include "protocol/FieldWidths.h"

class CEngCmd;

class CPasswordChange final : private IMessageTarget {
 public:
  enum class Outcome { Waiting, Accepted, Refused, NoAnswer, NotSent };
  static constexpr uint32_t ANSWER_TIMEOUT_MS = 3000;

  // fnDone runs once with the outcome of a started change (not for NotSent, which Start returns).
  CPasswordChange(CEventLoop& loop, CEngCmd& engine, IDeviceManager& devices,
                  std::function<void(Outcome)> fnDone);
  ~CPasswordChange();
  CPasswordChange(const CPasswordChange&) = delete;
  CPasswordChange& operator=(const CPasswordChange&) = delete;

  // Sends the change: Waiting, or NotSent when the request could not go out. One change at a time.
  Outcome Start(const DeviceInfo& device, std::span<const uint8_t, PASSWORD_BYTES> oldPassword,
                std::span<const uint8_t, PASSWORD_BYTES> newPassword);
  Outcome GetOutcome() const { return m_enOutcome; }
  // The camera's result code of the last answer (0 accepted).
  uint32_t Result() const { return m_dwResult; }

 private:
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void Finish(Outcome enOutcome);

  CEventLoop& m_loop;
  CEngCmd& m_engine;
  IDeviceManager& m_devices;
  std::function<void(Outcome)> m_fnDone;
  HWND m_hWnd;
  CameraKey m_camera;
  std::array<uint8_t, PASSWORD_BYTES> m_newPassword{};
  Outcome m_enOutcome = Outcome::NotSent;
  uint32_t m_dwResult = 0;
};
