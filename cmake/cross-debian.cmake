# What the cross toolchain files share: Debian's cross compiler for
# FW_CROSS_TRIPLET, the target's libraries and pkg-config files from the
# multiarch directories (/usr/lib/TRIPLET), headers from /usr/include, and
# the programs and tests run under qemu-user (FW_CROSS_EMULATOR).
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*$" "" CMAKE_SYSTEM_PROCESSOR ${FW_CROSS_TRIPLET})
set(CMAKE_C_COMPILER ${FW_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FW_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${FW_CROSS_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR ${FW_CROSS_EMULATOR})

# Libraries of the target only: the host's multiarch directory is never
# searched, so a library missing for the target stops the build or leaves
# the optional part out, rather than linking the host's.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${FW_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(FW_DEB_ARCHITECTURE ${FW_DEB_ARCHITECTURE} CACHE STRING "The Debian architecture of the package")
