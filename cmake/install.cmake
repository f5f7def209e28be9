# Installing and packaging: the programs and the files a new door
# directory is made from. `cmake --install build --prefix P` (DESTDIR
# honoured) and `cpack -G DEB` (in the build tree) use the same rules.
include(GNUInstallDirs)

set(FW_SHARE_SUBDIR ${CMAKE_INSTALL_DATADIR}/frothwit)
set(FW_INSTALL_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/frothwit)

# The version (from project()) and the configured share directory, for the
# programs' --version and for finding the shared files.
configure_file(${CMAKE_SOURCE_DIR}/cmake/frothwit_version.h.in
               ${CMAKE_BINARY_DIR}/generated/frothwit_version.h @ONLY)
target_include_directories(fw_common PUBLIC ${CMAKE_BINARY_DIR}/generated)

foreach(program frothwit fw_util fw_bank fw_node)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# What `fw_util --init` copies into a new door directory.
install(FILES
  ${CMAKE_SOURCE_DIR}/content/questions.txt
  ${CMAKE_SOURCE_DIR}/content/INSTRUCT.FW
  ${CMAKE_SOURCE_DIR}/content/PASSOUT.ANS
  ${CMAKE_SOURCE_DIR}/content/PASSOUT.ASC
  DESTINATION ${FW_SHARE_SUBDIR})
file(GLOB FW_HELP_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/help/*.HLP)
install(FILES ${FW_HELP_FILES} DESTINATION ${FW_SHARE_SUBDIR}/help)

# The Debian package: dependencies found by dpkg-shlibdeps (libtelnet and
# the C++ runtime).
set(CPACK_PACKAGE_NAME frothwit)
set(CPACK_PACKAGE_VENDOR "the Frothwit team")
set(CPACK_PACKAGE_CONTACT "the Frothwit team <sysop@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Multiple-choice quiz door for BBSes\n Frothwit is a trivia door for bulletin board systems: callers answer\n questions from a shared bank, and the ten best players of the month are\n written as plain and ANSI bulletins. fw_util edits the configuration, the\n question bank and the player file; fw_bank converts the bank to text.")
set(CPACK_GENERATOR DEB)
include(CPack)
