/*
 * Holds the table of language files for languages without a built-in table, and finds the entry
 * for a language id. FindLanguageFile scans the table in order and takes the first entry whose id
 * equals either the full id or its primary language. Because of this, the two full Chinese ids
 * listed first match exactly, and among ids that share a primary language the earlier entry is
 * always the one returned.
 */
#include "lang/LanguageFiles.h"

#include <algorithm>

// Serbian shares primary id 26 with Croatian, so its entry is never the first match.
const std::array<LanguageFileEntry, 63> kLanguageFiles = {{
    {0x804, "cn.txt", ""},        {0x404, "big5.txt", ""},      {9, "en.txt", "en"},
    {1, "Arabic.txt", "ar"},      {2, "Bulgarian.txt", "bg"},   {3, "Catalan.txt", "ca"},
    {5, "Czech.txt", "cs"},       {6, "Danish.txt", "da"},      {7, "German.txt", "de"},
    {8, "Greek.txt", "el"},       {10, "Spanish.txt", "es"},    {11, "Finnish.txt", "fi"},
    {12, "French.txt", "fr"},     {13, "Hebrew.txt", "he"},     {14, "Hungarian.txt", "hu"},
    {15, "Icelandic.txt", "is"},  {16, "Italian.txt", "it"},    {17, "Japanese.txt", "ja"},
    {18, "Korean.txt", "ko"},     {19, "Dutch.txt", "nl"},      {20, "Norwegian.txt", "no"},
    {21, "Polish.txt", "pl"},     {22, "Portuguese.txt", "pt"}, {24, "Romanian.txt", "ro"},
    {25, "Russian.txt", "ru"},    {26, "Croatian.txt", "hr"},   {26, "Serbian.txt", "sr"},
    {27, "Slovak.txt", "sk"},     {28, "Albanian.txt", "sq"},   {29, "Swedish.txt", "sv"},
    {30, "Thai.txt", "th"},       {31, "Turkish.txt", "tr"},    {32, "Urdu.txt", "ur"},
    {33, "Indonesian.txt", "id"}, {34, "Ukrainian.txt", "uk"},  {35, "Belarusian.txt", "be"},
    {36, "Slovenian.txt", "sl"},  {37, "Estonian.txt", "et"},   {38, "Latvian.txt", "lv"},
    {39, "Lithuanian.txt", "lt"}, {41, "Farsi.txt", "fa"},      {42, "Vietnamese.txt", "vi"},
    {43, "Armenian.txt", "hy"},   {44, "Azeri.txt", "az"},      {45, "Basque.txt", "eu"},
    {47, "Macedonian.txt", "mk"}, {54, "Afrikaans.txt", "af"},  {55, "Georgian.txt", "ka"},
    {56, "Faeroese.txt", "fo"},   {57, "Hindi.txt", "hi"},      {62, "Malay.txt", "ms"},
    {63, "Kazak.txt", "kk"},      {65, "Swahili.txt", "sw"},    {67, "Uzbek.txt", "uz"},
    {68, "Tatar.txt", "tt"},      {70, "Punjabi.txt", "pa"},    {71, "Gujarati.txt", "gu"},
    {73, "Tamil.txt", "ta"},      {74, "Telugu.txt", "te"},     {75, "Kannada.txt", "kn"},
    {78, "Marathi.txt", "mr"},    {79, "Sanskrit.txt", "sa"},   {87, "Konkani.txt", "kok"},
}};

// A linear search in which an exact match and a primary-language match count equally, so table
// order decides. Example: 0x804 matches the first entry directly; 0x409 has primary 9 and matches
// the English entry; an id such as 0x0C04 has primary 4, which no entry holds, so it gives
// nullptr.
const LanguageFileEntry* FindLanguageFile(uint16_t wLanguageId) {
  const auto it = std::find_if(kLanguageFiles.begin(), kLanguageFiles.end(), [&](const LanguageFileEntry& e) {
    return e.wLanguageId == wLanguageId || e.wLanguageId == PrimaryLanguage(wLanguageId);
  });
  // The pointer refers into the global table, so it stays valid for the whole run.
  return it == kLanguageFiles.end() ? nullptr : &*it;
}
