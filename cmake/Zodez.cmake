# Shared build helpers. Every layer, test, benchmark and fuzz folder uses these
# so that warnings, sanitizers and fuzzing apply the same way everywhere.

function(zodez_find_dependencies)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET GLOBAL libudev)
  pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET GLOBAL jsoncpp)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET GLOBAL pugixml)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
  pkg_check_modules(LIBPROXY REQUIRED IMPORTED_TARGET GLOBAL libproxy-1.0)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET GLOBAL x11 xi xtst)
  pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET GLOBAL alsa)
  pkg_check_modules(GIO REQUIRED IMPORTED_TARGET GLOBAL gio-2.0)
  pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET GLOBAL libpipewire-0.3)
  find_package(Threads REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg DBus)
  if(ZODEZ_TESTS)
    find_package(GTest REQUIRED)
  endif()
  if(ZODEZ_BENCH)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
      message(STATUS "Google Benchmark not found: benchmarks are not built")
      set(ZODEZ_BENCH OFF PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Flags every target of ours gets.
function(zodez_target_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wnon-virtual-dtor -Wimplicit-fallthrough)
  if(ZODEZ_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ZODEZ_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${ZODEZ_SANITIZE} -fno-omit-frame-pointer
                           -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${ZODEZ_SANITIZE})
  endif()
  if(ZODEZ_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# zodez_library(NAME [DEPENDS targets...]): a static library of every .cpp in
# the calling folder (and its sub-folders), named zodez_NAME, with src/ on the
# include path so headers are included as "device/hid_transport.h".
function(zodez_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(zodez_${name} STATIC ${sources})
    target_include_directories(zodez_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(zodez_${name} PUBLIC ${ARG_DEPENDS})
    target_compile_definitions(zodez_${name} PUBLIC ZODEZ_VERSION="${PROJECT_VERSION}")
    zodez_target_flags(zodez_${name})
  else()
    add_library(zodez_${name} INTERFACE)
    target_include_directories(zodez_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(zodez_${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# zodez_executable(NAME SOURCES... LIBS...)
function(zodez_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  zodez_target_flags(${name})
endfunction()

# zodez_gtest(NAME SOURCES... LIBS... [THREADED] [X11] [PIPEWIRE]): a GoogleTest binary
# whose tests are registered with CTest. THREADED ones also run under
# ThreadSanitizer (label "threaded"); the target "threaded_tests" builds just
# those. X11 ones need a private X server (label "x11" instead, Qt on xcb):
# the plain runs leave them out and scripts/test.sh runs them under xvfb-run,
# with ZODEZ_X11_TESTS=1 telling them the display is theirs to grab and type on.
# PIPEWIRE ones need a private PipeWire session (label "pipewire" instead):
# scripts/test.sh runs them inside scripts/pipewire-session.sh.
function(zodez_gtest name)
  cmake_parse_arguments(ARG "THREADED;X11;PIPEWIRE" "" "SOURCES;LIBS" ${ARGN})
  # The ThreadSanitizer build runs only the threaded tests. The others still
  # get their target (outside "all", never built or registered there), so a
  # tests folder may add properties to it without asking which build it is.
  set(tsan_skipped OFF)
  if(ZODEZ_SANITIZE STREQUAL "thread" AND NOT ARG_THREADED)
    set(tsan_skipped ON)
  endif()
  if(tsan_skipped)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    add_executable(${name} ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZODEZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                             ZODEZ_BINARY_DIR="${CMAKE_BINARY_DIR}")
  zodez_target_flags(${name})
  if(tsan_skipped)
    return()
  endif()
  set(labels unit)
  if(ARG_THREADED)
    set(labels threaded)
    if(NOT TARGET threaded_tests)
      add_custom_target(threaded_tests)
    endif()
    add_dependencies(threaded_tests ${name})
  endif()
  # One label each (discovered tests cannot carry a list of them): an X11
  # test is labelled x11 only; in the ThreadSanitizer build, where only
  # threaded tests exist, "-L x11" picks the threaded ones that need X.
  set(qpa offscreen)
  if(ARG_X11)
    set(labels x11)
    set(qpa xcb)
  endif()
  if(ARG_PIPEWIRE)
    set(labels pipewire)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS "${labels}" TIMEOUT 120
                       ENVIRONMENT "QT_QPA_PLATFORM=${qpa}"
                       DISCOVERY_TIMEOUT 60)
endfunction()

# zodez_fuzz(NAME SOURCE LIBS...): a libFuzzer target, built with ZODEZ_FUZZ
# only. Its seed corpus is fuzz/corpus/NAME when that folder exists.
function(zodez_fuzz name source)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  zodez_target_flags(${name})
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()

# zodez_bench(NAME SOURCES... LIBS...): a Google Benchmark binary.
function(zodez_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  zodez_target_flags(${name})
endfunction()

# Adds every sub-folder of TOP that has a CMakeLists.txt, when OPTION is on.
macro(zodez_add_subfolders top option)
  if(${option})
    file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${top}/*)
    foreach(_dir IN LISTS _dirs)
      if(EXISTS ${_dir}/CMakeLists.txt)
        add_subdirectory(${_dir})
      endif()
    endforeach()
  endif()
endmacro()
