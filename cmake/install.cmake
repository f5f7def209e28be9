# Installing and packaging: the programs, the files a new door directory is
# made from, the manual pages, the documents, and the systemd units of a
# stand-alone telnet door. `cmake --install build --prefix P` (DESTDIR
# honoured) and `cpack -G DEB` (in the build tree) use the same rules;
# `cmake --build build --target uninstall` takes an install away again.
#
# A new program is one line below, fw_install_program(name page.N): it is
# installed, its manual page (docs/man/page.N.in) configured and compressed,
# and both go into the package.
include(GNUInstallDirs)

# The Debian package's tree (scripts/package-check.sh configures one): the
# logrotate entry in /etc and the units in /lib/systemd/system, where
# Debian 12 keeps them, whatever the prefix (/usr).
option(FW_DEB_PACKAGE "Lay the install out for the Debian package (prefix /usr)" OFF)

set(FW_SHARE_SUBDIR ${CMAKE_INSTALL_DATADIR}/frothwit)
set(FW_INSTALL_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR}/frothwit)
set(FW_DOC_SUBDIR ${CMAKE_INSTALL_DATADIR}/doc/frothwit)
set(FW_LIBEXEC_SUBDIR ${CMAKE_INSTALL_LIBEXECDIR}/frothwit)
if(FW_DEB_PACKAGE)
  set(FW_UNIT_DIR /lib/systemd/system)
  set(FW_LOGROTATE_DIR /etc/logrotate.d)
else()
  set(FW_UNIT_DIR lib/systemd/system)
  set(FW_LOGROTATE_DIR ${CMAKE_INSTALL_SYSCONFDIR}/logrotate.d)
endif()

# The version (from project()) and the configured share directory, for the
# programs' --version and for finding the shared files.
configure_file(${CMAKE_SOURCE_DIR}/cmake/frothwit_version.h.in
               ${CMAKE_BINARY_DIR}/generated/frothwit_version.h @ONLY)
target_include_directories(fw_common PUBLIC ${CMAKE_BINARY_DIR}/generated)

# What the uninstall target may take away besides the files: the
# directories an install makes. The first install step notes which of the
# install's directories are missing before anything is copied.
install(CODE "
  set(fw_created_list \"${CMAKE_BINARY_DIR}/install_created_dirs.txt\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/note_created_dirs.cmake\")
  fw_note_created_dirs(\"${CMAKE_BINARY_DIR}\" \"\${fw_created_list}\")
")

# A file compressed for the install as Debian wants it (gzip -9, no name or
# time stamp inside).
function(fw_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9n -c ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "fw_gzip_${output}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# A manual page: configured with the project's version, compressed, and
# installed in its section.
function(fw_install_man page)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  fw_gzip(${CMAKE_BINARY_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# An installed program and its manual page (where the program is built).
function(fw_install_program program page)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    fw_install_man(${page})
  endif()
endfunction()

fw_install_program(frothwit frothwit.6)
fw_install_program(fw_util fw_util.8)
fw_install_program(fw_bank fw_bank.1)
fw_install_program(fw_node fw_node.8)
fw_install_program(fw_league fw_league.8)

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

# The documents, with the machine-readable copyright and the changelog a
# Debian package carries.
fw_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/sysop-guide.md ${CMAKE_SOURCE_DIR}/docs/league.md
              ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${FW_DOC_SUBDIR})

# The stand-alone telnet and rlogin doors: a socket unit (Accept=yes) and
# the service of one call for each, and the script that writes a telnet
# call's drop file; the services' user and door directory (sysusers.d,
# tmpfiles.d) and the rotation of their log. The units and the script name
# installed paths, so they are written at install time for the prefix the
# install goes to (cmake --install --prefix, cpack); DESTDIR stays out of
# them.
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
        DESTINATION ${FW_UNIT_DIR})
install(FILES ${FW_PACKAGING}/sysusers.conf DESTINATION lib/sysusers.d RENAME frothwit.conf)
install(FILES ${FW_PACKAGING}/tmpfiles.conf DESTINATION lib/tmpfiles.d RENAME frothwit.conf)
install(FILES ${FW_PACKAGING}/logrotate DESTINATION ${FW_LOGROTATE_DIR} RENAME frothwit)

# `cmake --build build --target uninstall`: every file of the last install
# (install_manifest.txt), then the directories it made, once empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DFW_BUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)

# The Debian package: dependencies found by dpkg-shlibdeps (libtelnet and
# the C++ runtime), the architecture of the compiler's target (cross builds
# included), the postinst that makes the service's user and directory.
set(FW_PACKAGE_MAINTAINER "the Frothwit team <frothwit@example.org>"
    CACHE STRING "The Maintainer of the Debian package")
set(CPACK_PACKAGE_NAME frothwit)
set(CPACK_PACKAGE_VENDOR "the Frothwit team")
set(CPACK_PACKAGE_CONTACT "${FW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multiple-choice quiz door for bulletin board systems")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(FW_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FW_DEB_ARCHITECTURE})
endif()
file(WRITE ${FW_STAGE}/conffiles "/etc/logrotate.d/frothwit\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${FW_STAGE}/conffiles ${FW_PACKAGING}/deb/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Frothwit is a trivia door for bulletin board systems: callers answer\n"
    "multiple-choice questions from a shared bank, and the ten best players of\n"
    "the month are written as plain and ANSI bulletins. fw_util edits the\n"
    "configuration, the question bank and the player file, and makes a ready\n"
    "door directory; fw_bank converts the bank to text and back; fw_node\n"
    "watches and steers the running doors; fw_league runs a league of boards\n"
    "over their FidoNet-style mailers. A systemd socket runs the door as a\n"
    "stand-alone telnet service.\n"
    "\n"
    "The game has an adult theme: players drink beers as they answer.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
