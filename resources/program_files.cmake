# The files that belong beside the window program, and how it is installed.
#
# tessaly_add_program_files(<target>) is called once for the window program's executable:
#  - the build folder gets EULA.txt, Eula.txt and Changelog.txt beside the executable, so
#    Open EULA, the about dialog's licence link and Open Changelog find them in a build too;
#  - on Windows the manifest and the version resource are compiled into the program;
#  - `cmake --install` lays out a self-contained program folder,
#    <prefix>/lib/quillmoor-tessaly/, with the executable and those files, a link to the
#    executable at <prefix>/bin/quillmoor-tessaly, the .desktop file, the icon, the
#    manual page and the AppStream metadata, all in the install component "gui" (the
#    Debian package quillmoor-tessaly).
#
# The program folder is a private folder below lib/, as a distribution lays out a program
# that keeps its own files beside it; /opt is for software added outside the distribution,
# and a Debian package may not install there.
#
# The licence is looked up as "EULA.txt" by the main menu and as "Eula.txt" by the about
# dialog. Where names are case-sensitive both spellings are laid out (the second a link to
# the first); where they are not, the one file answers to both.

set(TESSALY_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  enable_language(RC)
endif()
set(TESSALY_PROGRAM_DIR "lib/quillmoor-tessaly" CACHE STRING
    "Where, below the install prefix, the program folder goes")
# The AppStream component id: reverse domain name of the maker, then the program.
set(TESSALY_APPSTREAM_ID "com.example.quillmoor_tessaly" CACHE STRING
    "AppStream id of the window program (the maker's domain reversed, then the program)")

function(tessaly_add_program_files target)
  set(resources ${TESSALY_RESOURCES_DIR})
  set(texts ${resources}/EULA.txt ${resources}/Changelog.txt)
  if(WIN32)
    target_sources(${target} PRIVATE ${TESSALY_WINDOWS_RESOURCES_DIR}/quillmoor-tessaly.rc)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${texts} $<TARGET_FILE_DIR:${target}>
    COMMENT "Placing EULA.txt and Changelog.txt beside ${target}"
    VERBATIM)
  if(NOT WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink EULA.txt $<TARGET_FILE_DIR:${target}>/Eula.txt
      VERBATIM)
  endif()

  install(TARGETS ${target} RUNTIME DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT gui)
  install(FILES ${texts} DESTINATION ${TESSALY_PROGRAM_DIR} COMPONENT gui)
  if(NOT WIN32)
    set(exe $<TARGET_FILE_NAME:${target}>)
    install(CODE "
      set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TESSALY_PROGRAM_DIR}\")
      file(CREATE_LINK EULA.txt \"\${folder}/Eula.txt\" SYMBOLIC)
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(RELATIVE_PATH target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\" \"\${folder}/${exe}\")
      file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/quillmoor-tessaly\" SYMBOLIC)
      message(STATUS \"Linking: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/quillmoor-tessaly -> \${target}\")
    " COMPONENT gui)
    install(FILES ${resources}/quillmoor-tessaly.desktop DESTINATION share/applications
            COMPONENT gui)
    install(FILES ${TESSALY_MAN_DIR}/quillmoor-tessaly.1 DESTINATION share/man/man1 COMPONENT gui)
    install(FILES ${resources}/quillmoor-tessaly.svg
            DESTINATION share/icons/hicolor/scalable/apps COMPONENT gui)
    set(metainfo ${PROJECT_BINARY_DIR}/generated/${TESSALY_APPSTREAM_ID}.metainfo.xml)
    configure_file(${resources}/quillmoor-tessaly.metainfo.xml.in ${metainfo} @ONLY)
    install(FILES ${metainfo} DESTINATION share/metainfo COMPONENT gui)
  endif()
endfunction()
