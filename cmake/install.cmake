# Installing and packaging: the programs, the files a new door directory is
# made from, the manual pages, the documents, and the systemd units of a
# stand-alone telnet door. `cmake --install build --prefix P` (DESTDIR
# honoured) and `cpack -G DEB` (in the build tree) use the same rules.
include(GNUInstallDirs)

set(FW_SHARE_SUBDIR ${CMAKE_INSTALL_DATADIR}/frothwit)
set(FW_INSTALL_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/frothwit)

# The version (from project()) and the configured share directory, for the
# programs' --version and for finding the shared files.
configure_file(${CMAKE_SOURCE_DIR}/cmake/frothwit_version.h.in
               ${CMAKE_BINARY_DIR}/generated/frothwit_version.h @ONLY)
target_include_directories(fw_common PUBLIC ${CMAKE_BINARY_DIR}/generated)

foreach(program frothwit fw_util fw_bank fw_node fw_league)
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
# The question packs a sysop adds with `fw_util --init DIR --packs` or
# `fw_bank import --append NAME QUESTION.DAT`.
file(GLOB FW_QUESTION_PACKS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/packs/*.txt)
install(FILES ${FW_QUESTION_PACKS} DESTINATION ${FW_SHARE_SUBDIR}/packs)

# Manual pages, with the project's version: one per installed program.
foreach(page frothwit.6 fw_util.8 fw_bank.1 fw_node.8 fw_league.8)
  string(REGEX REPLACE "^(.*)\\.([0-9])$" "\\1" program ${page})
  string(REGEX REPLACE "^(.*)\\.([0-9])$" "\\2" section ${page})
  if(TARGET ${program} AND EXISTS ${CMAKE_SOURCE_DIR}/docs/man/${page}.in)
    configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()

set(FW_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/frothwit)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/sysop-guide.md DESTINATION ${FW_DOC_SUBDIR})

# The stand-alone telnet and rlogin doors: a socket unit (Accept=yes) and
# the service of one call for each, and the script that writes a telnet
# call's drop file. They name installed
# paths, so they are written at install time for the prefix the install goes
# to (cmake --install --prefix, cpack); DESTDIR stays out of them.
set(FW_LIBEXEC_SUBDIR ${CMAKE_INSTALL_LIBEXECDIR}/frothwit)
set(FW_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(FW_STAGE ${CMAKE_BINARY_DIR}/packaging)
install(CODE "
  set(FW_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(FW_LIBEXECDIR \"\${CMAKE_INSTALL_PREFIX}/${FW_LIBEXEC_SUBDIR}\")
  set(FW_DOCDIR \"\${CMAKE_INSTALL_PREFIX}/${FW_DOC_SUBDIR}\")
  configure_file(${FW_PACKAGING}/telnet-door.in ${FW_STAGE}/telnet-door @ONLY)
  configure_file(${FW_PACKAGING}/systemd/frothwit-telnet@.service.in ${FW_STAGE}/frothwit-telnet@.service @ONLY)
  configure_file(${FW_PACKAGING}/systemd/frothwit-rlogin@.service.in ${FW_STAGE}/frothwit-rlogin@.service @ONLY)
")
install(PROGRAMS ${FW_STAGE}/telnet-door DESTINATION ${FW_LIBEXEC_SUBDIR})
install(FILES ${FW_PACKAGING}/systemd/frothwit-telnet.socket ${FW_STAGE}/frothwit-telnet@.service
              ${FW_PACKAGING}/systemd/frothwit-rlogin.socket ${FW_STAGE}/frothwit-rlogin@.service
        DESTINATION lib/systemd/system)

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
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Frothwit is a trivia door for bulletin board systems: callers answer\n"
    "multiple-choice questions from a shared bank, and the ten best players of\n"
    "the month are written as plain and ANSI bulletins. fw_util edits the\n"
    "configuration, the question bank and the player file, and makes a ready\n"
    "door directory; fw_bank converts the bank to text and back.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
