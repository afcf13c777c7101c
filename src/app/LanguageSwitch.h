#pragma once
// Changing the language while the program runs: the new id is stored in the settings, the language
// table loads it and the windows hear DWORD_NOTIFYID_LANGUAGE_CHANGED, upon which they set their texts
// again.
class CConfigFileManager;
class CLanguageTable;
class CNotifyManager;

// False, and nothing happens, for an id without a built-in table or the id already chosen.
bool SwitchLanguage(int nLanguageId, CConfigFileManager& config, CLanguageTable& table, CNotifyManager& hub);
// The same on the current application context and the process-wide table.
bool SwitchLanguage(int nLanguageId);
