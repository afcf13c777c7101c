/*
 * Registers for the language-change notification when created and removes it when destroyed; each
 * such notification calls the stored callback, if one is set.
 */
#include "ui/LanguageWatch.h"

CLanguageWatch::CLanguageWatch(std::function<void()> onChanged, CNotifyManager& hub)
    : m_onChanged(std::move(onChanged)), m_hub(hub) {
  m_hub.RegisterNotify(DWORD_NOTIFYID_LANGUAGE_CHANGED, this);
}

CLanguageWatch::~CLanguageWatch() { m_hub.RemoveNotify(DWORD_NOTIFYID_LANGUAGE_CHANGED, this); }

void CLanguageWatch::NotifySink(uint32_t dwNotifyID, void*) {
  if (dwNotifyID == DWORD_NOTIFYID_LANGUAGE_CHANGED && m_onChanged) m_onChanged();
}
