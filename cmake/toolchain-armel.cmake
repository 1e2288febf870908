# Cross build for the handheld: Debian's ARM EABI compiler, ARMv4T code for its ARM920T, soft float.
#
#   cmake -S . -B build-console -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake
#
# The libraries come from Debian's armel packages: installed as multiarch packages (found under
# /usr/lib/arm-linux-gnueabi), or, where the armel and amd64 versions on this machine cannot be
# installed side by side, extracted by scripts/setup into .console-sysroot/ of the source tree. The
# C and C++ runtime are the cross compiler's own (/usr/arm-linux-gnueabi).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)
set(TARGET_PLATFORM console CACHE STRING "Which realisation of the platform seam to build: host or console")

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
# 64-bit file offsets and inode numbers: 32-bit stat and readdir fail on large inode numbers.
set(console_arch_flags "-march=armv4t -mtune=arm920t -marm -mfloat-abi=soft -D_FILE_OFFSET_BITS=64")
set(CMAKE_C_FLAGS_INIT "${console_arch_flags}")
# -Wno-psabi: GCC notes, for every vector iterator passed by value, that ARM argument passing
# changed in GCC 7.1; all of this build comes from one compiler, so the note never applies.
set(CMAKE_CXX_FLAGS_INIT "${console_arch_flags} -Wno-psabi")

get_filename_component(console_source_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CONSOLE_LIBRARY_ROOT "${console_source_root}/.console-sysroot" CACHE PATH
    "Extracted armel packages; used when it exists, else the multiarch packages of this machine")
if(EXISTS "${CONSOLE_LIBRARY_ROOT}/usr/lib/arm-linux-gnueabi")
  set(console_root "${CONSOLE_LIBRARY_ROOT}")
  # Extracted packages are not on the compiler's own paths: name them, and let the linker follow
  # the libraries' own dependencies there.
  foreach(dir usr/include usr/include/arm-linux-gnueabi)
    string(APPEND CMAKE_C_FLAGS_INIT " -isystem ${console_root}/${dir}")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${console_root}/${dir}")
  endforeach()
  # pulseaudio/: the private library of libpulse, which SDL loads.
  foreach(dir usr/lib/arm-linux-gnueabi lib/arm-linux-gnueabi usr/lib/arm-linux-gnueabi/pulseaudio)
    string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -L${console_root}/${dir} -Wl,-rpath-link,${console_root}/${dir}")
    string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -L${console_root}/${dir} -Wl,-rpath-link,${console_root}/${dir}")
  endforeach()
else()
  set(console_root "/")
endif()

set(CMAKE_FIND_ROOT_PATH "${console_root}" /usr/arm-linux-gnueabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the armel packages only.
set(ENV{PKG_CONFIG_LIBDIR} "${console_root}/usr/lib/arm-linux-gnueabi/pkgconfig:${console_root}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${console_root}")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run under user-mode emulation where the machine has it: the C runtime from the cross
# compiler's tree, the other libraries from the armel packages.
find_program(CONSOLE_EMULATOR qemu-arm)
if(CONSOLE_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CONSOLE_EMULATOR};-L;/usr/arm-linux-gnueabi")
  if(NOT console_root STREQUAL "/")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR
         "-E;LD_LIBRARY_PATH=${console_root}/usr/lib/arm-linux-gnueabi:${console_root}/lib/arm-linux-gnueabi:${console_root}/usr/lib/arm-linux-gnueabi/pulseaudio")
  endif()
endif()
