# The translations of the interface texts. French is the source text of every tr(); two files hold
# what the running program can switch to:
#   translations/VoskFind_en.ts  the English translation     -> VoskFind.Eng.lng
#   translations/VoskFind_fr.ts  corrections of the French   -> VoskFind.ntv.lng (plural forms only)
# Both are compiled (.qm format) into the installation folder. After changing texts in the sources,
# `cmake --build build --target vosk_lupdate` brings both files up to date; the test
# `translations_complete` fails while an entry is unfinished or obsolete.
set(VOSK_TS_ENG ${CMAKE_SOURCE_DIR}/translations/VoskFind_en.ts)
set(VOSK_TS_NTV ${CMAKE_SOURCE_DIR}/translations/VoskFind_fr.ts)
set(VOSK_LNG_ENG ${VOSK_APP_DIR}/VoskFind.Eng.lng)
set(VOSK_LNG_NTV ${VOSK_APP_DIR}/VoskFind.ntv.lng)

add_custom_command(OUTPUT ${VOSK_LNG_ENG}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${VOSK_APP_DIR}
                   COMMAND Qt6::lrelease -silent ${VOSK_TS_ENG} -qm ${VOSK_LNG_ENG}
                   DEPENDS ${VOSK_TS_ENG} VERBATIM)
add_custom_command(OUTPUT ${VOSK_LNG_NTV}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${VOSK_APP_DIR}
                   COMMAND Qt6::lrelease -silent ${VOSK_TS_NTV} -qm ${VOSK_LNG_NTV}
                   DEPENDS ${VOSK_TS_NTV} VERBATIM)
add_custom_target(vosk_translations ALL DEPENDS ${VOSK_LNG_ENG} ${VOSK_LNG_NTV})

# Source locations are left out of the files so that moving code does not touch them.
set(vosk_lupdate_flags -silent -locations none -no-obsolete -extensions cpp,h,ui ${CMAKE_SOURCE_DIR}/src)
add_custom_target(vosk_lupdate
                  COMMAND Qt6::lupdate ${vosk_lupdate_flags} -source-language fr -target-language en -ts ${VOSK_TS_ENG}
                  COMMAND Qt6::lupdate ${vosk_lupdate_flags} -pluralonly -source-language fr -target-language fr
                          -ts ${VOSK_TS_NTV}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} VERBATIM)

if(BUILD_TESTING)
  add_test(NAME translations_complete
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/translations_check.sh $<TARGET_FILE:Qt6::lupdate>
                   ${CMAKE_SOURCE_DIR})
endif()
