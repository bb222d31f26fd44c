# Debian's cross compiler for the architecture EPOCHCLOCK_ARCHITECTURE,
# which CMakeLists.txt names this file for: its triplet, `uname -m` name
# and qemu-user emulator come from cmake/architectures.txt. Its libraries
# are under /usr/<triplet>, and qemu-user runs what it builds.
if(NOT EPOCHCLOCK_ARCHITECTURE)
    message(FATAL_ERROR "Set EPOCHCLOCK_ARCHITECTURE to a cross architecture of cmake/architectures.txt")
endif()
# The compiler checks' own projects read this file again, and need it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES EPOCHCLOCK_ARCHITECTURE)
include(${CMAKE_CURRENT_LIST_DIR}/../architectures.cmake)
architecture(${EPOCHCLOCK_ARCHITECTURE} triplet cross_triplet)
architecture(${EPOCHCLOCK_ARCHITECTURE} uname cross_uname)
architecture(${EPOCHCLOCK_ARCHITECTURE} qemu cross_qemu)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_uname})
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_qemu} -L /usr/${cross_triplet})
