# Installation in a prefix (`make install PREFIX=... DESTDIR=...`) and the Debian package (`make deb`).
#   bin/vosk-find, bin/voskgrep
#   lib/vosk-find/vosk-extract  the helper that parses documents for both
#   share/vosk-find/            language files, Help/, icon, default Datas/ (read only; see AppFolders.h)
#   share/applications, share/metainfo, share/icons/hicolor/scalable/apps   desktop integration
#   share/man/man1              vosk-find.1.gz, voskgrep.1.gz
#   share/bash-completion/completions, share/zsh/vendor-completions, share/fish/vendor_completions.d
#   share/doc/vosk-find         copyright, changelog.gz
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(pkg ${CMAKE_SOURCE_DIR}/packaging)
set(out ${VOSK_DOCS_DIR})

execute_process(COMMAND date -u -R -d "${VOSK_RELEASE_DATE} 12:00:00"
                OUTPUT_VARIABLE VOSK_RELEASE_DATE_RFC OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${pkg}/vosk-find.desktop.in ${out}/${VOSK_APP_ID}.desktop @ONLY)
configure_file(${pkg}/vosk-find.metainfo.xml.in ${out}/${VOSK_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkg}/vosk-find.1.in ${out}/vosk-find.1 @ONLY)
configure_file(${pkg}/changelog ${out}/changelog @ONLY)

# Compressed copies as a Debian system wants them (reproducible: no name, no time stamp).
set(gz)
foreach(f vosk-find.1 voskgrep.1 changelog)
  add_custom_command(OUTPUT ${out}/${f}.gz COMMAND gzip -9nf -k ${out}/${f}
                     DEPENDS ${out}/${f} VERBATIM)
  list(APPEND gz ${out}/${f}.gz)
endforeach()
add_custom_target(vosk_install_files ALL DEPENDS ${gz})
add_dependencies(vosk_install_files voskgrep_docfiles)

install(PROGRAMS $<TARGET_FILE:VoskFind> DESTINATION bin RENAME vosk-find)
# A renamed program is no install target: it is stripped here when the installation strips (the package).
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/vosk-find\")
endif()")
install(TARGETS voskgrep RUNTIME DESTINATION bin)
install(TARGETS vosk-extract RUNTIME DESTINATION lib/vosk-find)
install(FILES ${VOSK_APP_DIR}/VoskFind.Eng.lng ${VOSK_APP_DIR}/VoskFind.ntv.lng
              ${CMAKE_SOURCE_DIR}/src/app/ui/icons/VoskFind.svg
        DESTINATION share/vosk-find)
foreach(sub Datas Help)
  if(EXISTS ${CMAKE_SOURCE_DIR}/src/app/install/${sub})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/app/install/${sub} DESTINATION share/vosk-find)
  endif()
endforeach()
install(FILES ${out}/${VOSK_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${out}/${VOSK_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/src/app/ui/icons/VoskFind.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${VOSK_APP_ID}.svg)
install(FILES ${out}/vosk-find.1.gz ${out}/voskgrep.1.gz DESTINATION share/man/man1)
install(FILES ${out}/voskgrep.bash DESTINATION share/bash-completion/completions RENAME voskgrep)
install(FILES ${out}/_voskgrep DESTINATION share/zsh/vendor-completions)
install(FILES ${out}/voskgrep.fish DESTINATION share/fish/vendor_completions.d)
install(FILES ${pkg}/copyright ${out}/changelog.gz DESTINATION share/doc/vosk-find)

# The Debian package: its dependencies come from the libraries the two programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vosk-find)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Vosk Find developers <maintainers@voskfind.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find files by name, date, size and content")
set(CPACK_PACKAGE_DESCRIPTION
    "Vosk Find searches a folder and its subfolders for the files whose names\n"
    "match masks, optionally bounded by dates, size and a text they must contain,\n"
    "and lists them folder by folder. Found files can be opened, previewed,\n"
    "copied, moved, renamed or sent to the trash. The command voskgrep runs the\n"
    "same search from a terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plug-ins Qt loads at run time, which no library dependency names: the SVG icon reader and the
# extra image formats.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://voskfind.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
