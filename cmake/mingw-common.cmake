# What both mingw-w64 toolchains share; each sets QUORVIN_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR
# first. The "-posix" compilers have std::thread and std::mutex, which GoogleTest needs. Programs
# are linked statically: each .exe needs nothing beyond the DLLs every Windows has.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${QUORVIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# A release build is optimised as the native one is (-O2: at -O3, GCC 12 warns falsely of
# overlapping copies in string concatenations) and stripped, for programs handed to users.
# (CMake would add its own -O3 to flags given as defaults, hence the cache entries.)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-s" CACHE STRING "Link flags of a release build")
