# Writes OUTPUT, a C++ source holding the language tables of LANG_DIR as byte arrays, with
# FindLanguageResource() returning them by resource number. A table that is absent or empty
# is left out.
# Run as: cmake -DLANG_DIR=... -DOUTPUT=... -P EmbedLanguageTables.cmake
set(tables "129:zh-TW.txt" "130:zh-CN.txt" "132:en.txt")

set(body "// Generated from resources/lang by EmbedLanguageTables.cmake; do not edit.\n")
string(APPEND body "#include \"lang/LanguageResources.h\"\n\nnamespace {\n")
set(cases "")
foreach(entry ${tables})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 id)
  list(GET parts 1 file)
  if(EXISTS "${LANG_DIR}/${file}")
    file(READ "${LANG_DIR}/${file}" hex HEX)
  endif()
  if(hex)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
    string(APPEND body "const uint8_t kTable${id}[] = {\n${bytes}};\n")
    string(APPEND cases "    case ${id}:\n      return kTable${id};\n")
  endif()
  set(hex "")
endforeach()
string(APPEND body "}  // namespace\n\nstd::span<const uint8_t> FindLanguageResource(uint32_t nResourceId) {\n")
string(APPEND body "  switch (nResourceId) {\n${cases}    default:\n      return {};\n  }\n}\n")
file(WRITE "${OUTPUT}" "${body}")
