/*
 * Switches the display language at run time. The new id is stored in the settings, the table is
 * reloaded, and any registered listener is notified. The one-argument form takes these three from
 * the current application context.
 */
#include "app/LanguageSwitch.h"

#include <cstdint>

#include "app/AppContext.h"
#include "config/ConfigFileManager.h"
#include "device/NotifyManager.h"
#include "lang/LanguageTable.h"
#include "log/DebugLog.h"

bool SwitchLanguage(int nLanguageId, CConfigFileManager& config, CLanguageTable& table, CNotifyManager& hub) {
  if (!CLanguageTable::IsValidLanguage(nLanguageId) || nLanguageId == config.GetLanguageID()) return false;
  VLOG(3, "SwitchLanguage: beg { from %d to %d", config.GetLanguageID(), nLanguageId);
  // The table is loaded before the notification, so windows that set their texts again on it read
  // from the new table.
  config.SetLanguageID(nLanguageId);
  table.LoadLanguage(static_cast<uint16_t>(nLanguageId));
  // With no window listening there is nobody to tell.
  if (hub.IsRegistered(DWORD_NOTIFYID_LANGUAGE_CHANGED)) hub.Notify(DWORD_NOTIFYID_LANGUAGE_CHANGED, nullptr);
  VLOG(3, "SwitchLanguage: end }");
  return true;
}

bool SwitchLanguage(int nLanguageId) {
  // This needs a context whose Start has created the settings and the notify manager, because both
  // accessors dereference their members.
  CAppContext& context = CAppContext::Current();
  return SwitchLanguage(nLanguageId, context.Config(), GetLanguageTable(), context.NotifyManager());
}
