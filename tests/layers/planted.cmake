# cmake -DROOT=SOURCE_DIR -DWORK=SCRATCH_DIR -P planted.cmake
# The layering check passes on the tree as it is, and fails, naming the file, on each fault
# planted in a copy of it: an include that runs up, one that runs sideways, and a circle.
set(folders app magazine intro sid music content display)

function(fresh_copy)
  file(REMOVE_RECURSE ${WORK})
  foreach(dir ${folders})
    file(GLOB files ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.in)
    file(COPY ${files} DESTINATION ${WORK}/${dir})
  endforeach()
endfunction()

function(check want_pass expected why)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${ROOT}/tools/check_layers.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(want_pass AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${why}: the check failed\n${err}")
  endif()
  if(NOT want_pass)
    if(rc EQUAL 0)
      message(FATAL_ERROR "${why}: the check passed")
    endif()
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${err}")
    string(FIND "${flat}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${why}: the check did not name \"${expected}\"\n${err}")
    endif()
  endif()
endfunction()

# FILE gets LINE appended; the check must fail and name EXPECTED.
function(plant file line expected why)
  fresh_copy()
  file(APPEND ${WORK}/${file} "${line}\n")
  check(FALSE "${expected}" "${why}")
endfunction()

fresh_copy()
check(TRUE "" "the tree as it is")

plant(intro/backdrop.cpp "#include \"magazine/skins.h\"" "intro/backdrop.cpp includes \"magazine/skins.h\""
      "the intro reaching up into the magazine")
plant(content/chapter_view.cpp "#include \"display/frame.h\"" "content/chapter_view.cpp includes \"display/frame.h\""
      "content reaching sideways into display")
plant(sid/sid_player.h "#include \"music/module_player.h\"" "sid/sid_player.h includes \"music/module_player.h\""
      "one player reaching into the other")
plant(display/input.cpp "#include \"app/program.h\"" "display/input.cpp includes \"app/program.h\""
      "display reaching up into the program flow")
plant(magazine/page.cpp "#include \"magazine/buttons.h\"" "a circle of includes among: magazine/buttons;magazine/page"
      "the page calling back into the buttons that draw with it")

file(REMOVE_RECURSE ${WORK})
message(STATUS "layering check: 1 passed tree, 5 planted faults caught")
