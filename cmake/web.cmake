# The page: the engine compiled to WebAssembly by emscripten, with the glue
# that the browser module calls, and the static files beside it in
# build/web. Nothing of the program (command line, files) goes in.

# The wasm is embedded in a module of its own, whose bytes the browser module
# hands to the engine's loader: a page whose Content-Security-Policy forbids
# connections fetches nothing, not even a data: URL, and Node loads the same
# modules. Built for the web alone, since a module for web and Node together
# does not load in Node as an ES module.
set(TRANKO_WEB_EXPORTS
  _malloc _free _tranko_guess _tranko_version
  _web_open _web_feed _web_finish _web_output _web_output_size _web_count
  _web_problem _web_problem_character _web_input_page _web_close)
list(JOIN TRANKO_WEB_EXPORTS "," TRANKO_WEB_EXPORT_LIST)

find_program(TRANKO_NODE node REQUIRED)
add_executable(tranko_web web/tranko_web.cpp)
target_link_libraries(tranko_web PRIVATE tranko_engine)
set_target_properties(tranko_web PROPERTIES
  OUTPUT_NAME tranko-core
  SUFFIX .mjs
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(tranko_web PRIVATE
  -sMODULARIZE=1
  -sEXPORT_ES6=1
  -sEXPORT_NAME=createTrankoCore
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=${TRANKO_WEB_EXPORT_LIST}
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
add_custom_command(TARGET tranko_web POST_BUILD
  COMMAND ${TRANKO_NODE} ${PROJECT_SOURCE_DIR}/web/embed-wasm.mjs
    ${CMAKE_BINARY_DIR}/tranko-core.wasm ${CMAKE_BINARY_DIR}/tranko-core-wasm.mjs
  COMMAND ${CMAKE_COMMAND} -E remove ${CMAKE_BINARY_DIR}/tranko-core.wasm
  VERBATIM)

# The page's own files, copied as they change.
set(TRANKO_WEB_FILES index.html style.css page.js messages.js zip.js tranko-api.mjs)
set(TRANKO_WEB_COPIES)
foreach(file ${TRANKO_WEB_FILES})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${file})
  list(APPEND TRANKO_WEB_COPIES ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(tranko_web_files ALL DEPENDS ${TRANKO_WEB_COPIES})

# The tests compare the module with the program of the release build, which
# another toolchain builds; the browser test needs Chromium and the npm
# packages of web/package-lock.json.
include(CTest)
set(TRANKO_PROGRAM ${PROJECT_SOURCE_DIR}/build/release/tranko CACHE FILEPATH
  "The native program the page is compared with")
if(BUILD_TESTING)
  add_test(NAME web_api
    COMMAND ${TRANKO_NODE} --test ${PROJECT_SOURCE_DIR}/web/test/api.test.mjs)
  set_tests_properties(web_api PROPERTIES
    ENVIRONMENT "TRANKO_WEB_DIR=${CMAKE_BINARY_DIR};TRANKO_PROGRAM=${TRANKO_PROGRAM}")
  find_program(TRANKO_CHROMIUM chromium)
  if(TRANKO_CHROMIUM AND EXISTS ${PROJECT_SOURCE_DIR}/web/node_modules/puppeteer-core)
    add_test(NAME web_page
      COMMAND ${TRANKO_NODE} --test ${PROJECT_SOURCE_DIR}/web/test/page.test.mjs)
    set_tests_properties(web_page PROPERTIES
      ENVIRONMENT "TRANKO_WEB_DIR=${CMAKE_BINARY_DIR};TRANKO_CHROMIUM=${TRANKO_CHROMIUM}")
  else()
    message(STATUS "The browser test needs chromium and `npm ci` in web/; left out")
  endif()
endif()
