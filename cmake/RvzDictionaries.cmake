# Spelling dictionaries: Debian's hunspell files laid into the program's
# "Dictionaries" folder (beside bin/) under the names the program looks for.
# Start-up tests for ".DIC"/".AFF" while the checker opens ".dic"/".aff", so
# both spellings are provided (as symbolic links in the build tree).

set(RVZ_HUNSPELL_DIR "/usr/share/hunspell" CACHE PATH "Folder of the system's hunspell dictionaries")
set(RVZ_DICTIONARY_DIR ${CMAKE_BINARY_DIR}/Dictionaries)

# program name -> system dictionary base name
set(RVZ_DICTIONARIES
  "DE=de_DE"
  "EN=en_GB"
  "USA=en_US"
  "FR=fr_FR"
  "ES=es_ES"
  "UK=uk_UA")

file(MAKE_DIRECTORY ${RVZ_DICTIONARY_DIR})
foreach(entry IN LISTS RVZ_DICTIONARIES)
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 code)
  list(GET pair 1 system)
  set(dic ${RVZ_HUNSPELL_DIR}/${system}.dic)
  set(aff ${RVZ_HUNSPELL_DIR}/${system}.aff)
  if(NOT EXISTS ${dic} OR NOT EXISTS ${aff})
    message(STATUS "Dictionary ${system} not found in ${RVZ_HUNSPELL_DIR}: no spell checking for mxv_${code}")
    continue()
  endif()
  get_filename_component(dic ${dic} REALPATH)
  get_filename_component(aff ${aff} REALPATH)
  foreach(ext dic DIC)
    file(CREATE_LINK ${dic} ${RVZ_DICTIONARY_DIR}/mxv_${code}.${ext} SYMBOLIC)
  endforeach()
  foreach(ext aff AFF)
    file(CREATE_LINK ${aff} ${RVZ_DICTIONARY_DIR}/mxv_${code}.${ext} SYMBOLIC)
  endforeach()

  # Installed tree: real files with lower-case extensions, upper-case names as links.
  install(FILES ${dic} DESTINATION Dictionaries RENAME mxv_${code}.dic)
  install(FILES ${aff} DESTINATION Dictionaries RENAME mxv_${code}.aff)
  install(CODE "
    set(_d \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Dictionaries\")
    file(CREATE_LINK mxv_${code}.dic \"\${_d}/mxv_${code}.DIC\" SYMBOLIC)
    file(CREATE_LINK mxv_${code}.aff \"\${_d}/mxv_${code}.AFF\" SYMBOLIC)")
endforeach()
