cmake_policy(VERSION 3.25)
# cmake -DEMULATOR=<command|args> -DEXE=... -P own_window_win32.cmake: the Windows program in a
# console of its own, as after a double-click, with nobody to click. Under Wine a program started
# on a terminal gets such a console (`script` gives it one), and the headless Wine of the tests
# cannot create the folder picker: the program must say so and end with status 1, and a run
# that stops must be summed up, in German, before the wait for a key. Standard input is empty,
# so the wait ends at once.
string(REPLACE "|" ";" emulator "${EMULATOR}")

# run(OUT STATUS ARGS...): the program under the emulator on a terminal wide enough for one line
# per message; OUT gets what the terminal showed, without its control sequences and line ends.
function(run out status)
  set(command "stty cols 1000 &&")
  foreach(word IN LISTS emulator ITEMS "${EXE}" ${ARGN})
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND command " '${word}'")
  endforeach()
  execute_process(COMMAND script -qec "${command}" /dev/null INPUT_FILE /dev/null
                  OUTPUT_VARIABLE shown RESULT_VARIABLE result TIMEOUT 120)
  if(result MATCHES "timeout")
    message(FATAL_ERROR "${command} did not end within 120 s: a folder picker that opened, or a "
                        "wait for a key that standard input did not end?")
  endif()
  string(ASCII 27 escape)
  string(REGEX REPLACE "${escape}\\[[?0-9;]*[A-Za-z]" "" shown "${shown}")
  string(REPLACE "\r" "" shown "${shown}")
  set(${out} "${shown}" PARENT_SCOPE)
  set(${status} "${result}" PARENT_SCOPE)
endfunction()

function(expect label shown status expected_status)
  if(NOT status EQUAL expected_status)
    message(SEND_ERROR "${label}: status ${status}, expected ${expected_status}; shown:\n${shown}")
  endif()
  foreach(text IN LISTS ARGN)
    string(FIND "${shown}" "${text}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${label}: \"${text}\" not shown; shown:\n${shown}")
    endif()
  endforeach()
endfunction()

set(prompt "\nZum Schließen eine Taste drücken ...")

run(shown status)
expect("no folder: the picker" "${shown}" "${status}" 1
       "zugferd-import: Die Ordnerauswahl lässt sich nicht öffnen (FileOpenDialog: 0x"
       "\nZiehen Sie den Rechnungsordner auf zugferd-import.exe.\n" "${prompt}")
string(FIND "${shown}" "Aufruf:" at)
if(NOT at EQUAL -1)
  message(SEND_ERROR "no folder: the usage was shown in a window of the program's own")
endif()

run(shown status "Z:\\nicht\\da")
expect("a folder that cannot be listed" "${shown}" "${status}" 1
       "zugferd-import: Ordner \"Z:\\nicht\\da\" lässt sich nicht auflisten: "
       "\n\nImport abgebrochen: Ordner \"Z:\\nicht\\da\" lässt sich nicht auflisten: "
       "\nEs wurde keine Datei eingelesen.\n" "${prompt}")
