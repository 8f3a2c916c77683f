cmake_policy(VERSION 3.25)
# cmake -DOBJDUMP=... -DEXE=... -P check_system_imports.cmake: fails unless EXE imports Windows
# system DLLs only, so it runs on any Windows without DLLs of ours or of the compiler beside it.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "${EXE}: no import table found in the objdump output")
endif()
set(system_dlls
    kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 uuid rpcrt4 msvcrt ucrtbase bcrypt
    crypt32 ws2_32 version shlwapi comdlg32 winspool)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  message(STATUS "imports ${dll}")
  if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
    message(SEND_ERROR "${EXE} imports ${dll}, which is no Windows system DLL")
  endif()
endforeach()
