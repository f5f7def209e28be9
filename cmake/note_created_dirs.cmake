# Run by the first install step: notes the directories the install is about
# to make, so that the uninstall target takes those away again and leaves
# the ones that were there before (/usr/local/bin, say).
#
# The install's destinations are read from the install script CMake wrote
# for the build tree, so every install() rule counts, whoever added it. Two
# lists are kept beside the build, each path once: the directories that
# were missing (install_created_dirs.txt) and the destinations themselves
# (install_destinations.txt; what lies below one was made by the install),
# and the staging root (DESTDIR) of the install.
function(fw_note_created_dirs build_dir list_file)
  file(STRINGS "${build_dir}/cmake_install.cmake" lines REGEX "file\\(INSTALL DESTINATION \"")
  set(created "")
  set(destinations "")
  if(EXISTS "${list_file}")
    file(STRINGS "${list_file}" created)
  endif()
  set(destinations_file "${build_dir}/install_destinations.txt")
  if(EXISTS "${destinations_file}")
    file(STRINGS "${destinations_file}" destinations)
  endif()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.*file\\(INSTALL DESTINATION \"([^\"]*)\".*$" "\\1" destination "${line}")
    string(CONFIGURE "${destination}" destination)
    set(dir "$ENV{DESTDIR}${destination}")
    list(APPEND destinations "${dir}")
    while(NOT IS_DIRECTORY "${dir}" AND NOT dir STREQUAL "/" AND NOT dir STREQUAL "")
      list(APPEND created "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES created)
  list(REMOVE_DUPLICATES destinations)
  list(JOIN created "\n" text)
  file(WRITE "${list_file}" "${text}\n")
  list(JOIN destinations "\n" text)
  file(WRITE "${destinations_file}" "${text}\n")
  # The manifest's paths leave the staging root out: the uninstall puts it
  # back in front of them.
  file(WRITE "${build_dir}/install_destdir.txt" "$ENV{DESTDIR}")
endfunction()
