# The issue text: vqm_textc checks the twenty chapter sources under data/text/ and compiles them
# into one table source. A bad line fails the build with "file:line: reason".
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(vqm_textc ${PROJECT_SOURCE_DIR}/tools/content/textc.cpp)
  target_include_directories(vqm_textc PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(vqm_textc PRIVATE ${VQM_WARNINGS})
endif()

set(text_dir ${CMAKE_CURRENT_SOURCE_DIR}/data/text)
set(text_sources "")
foreach(c RANGE 1 20)
  if(c LESS 10)
    set(c "0${c}")
  endif()
  set(source ${text_dir}/chapter${c}.txt)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "Missing issue text content/data/text/chapter${c}.txt")
  endif()
  list(APPEND text_sources ${source})
endforeach()
set(text_out ${CMAKE_CURRENT_BINARY_DIR}/issue_text.cpp)
add_custom_command(OUTPUT ${text_out}
  COMMAND vqm_textc ${text_dir} ${text_out}
  DEPENDS vqm_textc ${text_sources} ${CMAKE_CURRENT_SOURCE_DIR}/text_source.h
  COMMENT "Compiling the issue text"
  VERBATIM)
target_sources(vqm_content PRIVATE ${text_out})

