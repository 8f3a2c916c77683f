# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (posix thread model).
# The libraries that Debian does not package for MinGW (expat, libjpeg, qpdf, GoogleTest) come
# from scripts/setup.sh windows, which builds them into a cache folder outside the clone and
# points the stable link <cache>/zugferd-import/mingw at it; ZUGFERD_MINGW_PREFIX overrides it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZUGFERD_MINGW_TRIPLET x86_64-w64-mingw32)
# The plain compiler names are the win32 thread model, which lacks std::thread and std::mutex.
set(CMAKE_C_COMPILER ${ZUGFERD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZUGFERD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZUGFERD_MINGW_TRIPLET}-windres)

if(NOT ZUGFERD_MINGW_PREFIX)
  if(DEFINED ENV{ZUGFERD_MINGW_PREFIX})
    set(ZUGFERD_MINGW_PREFIX "$ENV{ZUGFERD_MINGW_PREFIX}")
  else()
    include(${CMAKE_CURRENT_LIST_DIR}/cache_folder.cmake)
    zugferd_cache_folder(ZUGFERD_MINGW_PREFIX mingw)
  endif()
endif()
set(ZUGFERD_MINGW_PREFIX "${ZUGFERD_MINGW_PREFIX}" CACHE PATH
    "Where scripts/setup.sh windows installed the MinGW builds of our dependencies")
# Checks in try_compile projects read this file again and must see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZUGFERD_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${ZUGFERD_MINGW_TRIPLET} ${ZUGFERD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The machine's own .pc files describe Linux libraries: keep pkg-config to the cross folders.
set(ENV{PKG_CONFIG_LIBDIR}
    "${ZUGFERD_MINGW_PREFIX}/lib/pkgconfig:/usr/${ZUGFERD_MINGW_TRIPLET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# One self-contained .exe: no libstdc++, libgcc, libwinpthread or zlib DLL beside it (a bare -lz
# would otherwise pick zlib1.dll through libz.dll.a). qpdf's package names its libraries (z, jpeg)
# without their folder.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -L${ZUGFERD_MINGW_PREFIX}/lib")
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
