#pragma once
// Held by every window that shows language texts: calls the window's text setter whenever another
// language has been chosen (DWORD_NOTIFYID_LANGUAGE_CHANGED), for as long as the watch lives.
//
//   CLanguageWatch m_languageWatch{[this] { SetTexts(); }};
#include <functional>

#include "device/NotifyManager.h"

class CLanguageWatch final : public INotifySink {
 public:
  explicit CLanguageWatch(std::function<void()> onChanged, CNotifyManager& hub = GetNotifyManager());
  ~CLanguageWatch();
  CLanguageWatch(const CLanguageWatch&) = delete;
  CLanguageWatch& operator=(const CLanguageWatch&) = delete;

  void NotifySink(uint32_t dwNotifyID, void* pData) override;

 private:
  std::function<void()> m_onChanged;
  CNotifyManager& m_hub;
};
