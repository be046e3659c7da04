# Helpers shared by the subsystem, test, benchmark and fuzz folders.

# ravuna_gtest(<name> SOURCES ... LIBS ... [LABELS ...])
# One executable per test file; the shared test main runs it headless on
# the offscreen platform.
function(ravuna_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ravuna_testmain GTest::gtest GTest::gmock)
  # Leaks are looked for in every test program (the test main stops the
  # embedded Firebird engine before the exit-time scan), except those the
  # scan itself cannot run in: the CSV import tests leave the embedded
  # engine's threads in a state where LeakSanitizer's thread suspension
  # crashes ("Tracer caught signal 11") after every test has passed.
  set(no_scan dobrun_test_UCsvToFdbConverter)
  if(name IN_LIST no_scan)
    set(env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  else()
    set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1")
  endif()
  # Only this one variable goes through the test property: test discovery
  # cannot pass a list. The test main sets the offscreen platform itself.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" LABELS "${T_LABELS}" TIMEOUT 600)
endfunction()

# Every *.cpp in a test folder (this one, or FOLDER below it) becomes its
# own test executable.
function(ravuna_gtest_folder prefix)
  cmake_parse_arguments(T "" "FOLDER" "LIBS;LABELS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(T_FOLDER)
    set(dir ${dir}/${T_FOLDER})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(src ${srcs})
    get_filename_component(base ${src} NAME_WE)
    ravuna_gtest(${prefix}_${base} SOURCES ${src} LIBS ${T_LIBS} LABELS ${T_LABELS})
  endforeach()
endfunction()

# ravuna_fuzz(<name> SOURCES ... LIBS ...): a libFuzzer target with its seed
# corpus in fuzz/corpus/<name>.
function(ravuna_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY RAVUNA_FUZZ_TARGETS ${name})
endfunction()

# ravuna_bench(<name> SOURCES ... LIBS ...)
function(ravuna_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# Tests that need a real X server run under scripts/with-xvfb, which starts
# a private Xvfb on a display number the server picks itself, so tests run
# side by side never share or race for one.
find_program(RAVUNA_XVFB Xvfb)
set(RAVUNA_WITH_XVFB ${CMAKE_SOURCE_DIR}/scripts/with-xvfb)

# ravuna_gui_test_folder(<prefix> LIBS ...): every *.cpp in the folder's
# gui/ subfolder becomes a test program that runs whole on a private X
# server on the X11 platform, for real key and mouse input (an offscreen
# platform would hide how X11 delivers them and Qt's drag and drop needs a
# windowing system). The test folder is on the include path.
function(ravuna_gui_test_folder prefix)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gui/*.cpp)
  foreach(src ${srcs})
    get_filename_component(base ${src} NAME_WE)
    set(t ${prefix}_gui_${base})
    add_executable(${t} ${src})
    target_link_libraries(${t} PRIVATE ${T_LIBS} ravuna_testmain GTest::gtest Qt6::Test)
    target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT RAVUNA_XVFB)
      message(WARNING "Xvfb not found: ${t} is built but not run (scripts/install-deps installs it)")
      continue()
    endif()
    add_test(NAME ${t} COMMAND ${RAVUNA_WITH_XVFB} env QT_QPA_PLATFORM=xcb $<TARGET_FILE:${t}>)
    # On a real X server Qt also talks to the session bus; libdbus has no
    # frame pointers, so only the slow unwinder gives its allocations the
    # named stacks the leak suppressions match.
    set_tests_properties(${t} PROPERTIES LABELS "designer;gui" TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0")
  endforeach()
endfunction()

# ravuna_check_no_widgets(<target>...): the configuration stops when one of
# the targets reaches Qt Widgets through any library it links, so what must
# run without windows (engine layers, the programs' cores) stays so.
function(ravuna_check_no_widgets)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    if(t MATCHES "^Qt6?::Widgets$")
      message(FATAL_ERROR "Qt Widgets reached from a library that must run without it (${ARGN})")
    endif()
    get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
endfunction()
