# Compiler settings of the two flavours.
#  windows: mingw-w64 cross build, runtime linked statically so no DLL must sit beside ours;
#           tests run through Wine (CMAKE_CROSSCOMPILING_EMULATOR).
#  posix:   native build of the portable code under AddressSanitizer and UBSan; with clang,
#           the fuzz targets are built as well.
#  cocoa:   native build with GCC and GNUstep's Objective-C++ (QX_COCOA): the portable code
#           and the Cocoa backend, without sanitizers (GNUstep's own allocations would drown
#           the leak reports); the posix flavour already runs the portable code under them.

option(QX_BENCH "Build the benchmarks" OFF)

# Adds a GoogleTest executable and registers its tests with CTest.
#   qx_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [LABELS ...])
function(qx_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES LABELS "${T_LABELS}" TIMEOUT 300)
endfunction()

if(QX_WINDOWS)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  # The crash translator turns a hardware fault into a C++ exception thrown from the faulting
  # instruction; every frame it unwinds through must have been built to allow that.
  add_compile_options(-fnon-call-exceptions)
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")
  set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")
  set(CMAKE_MODULE_LINKER_FLAGS "${CMAKE_MODULE_LINKER_FLAGS} -static -static-libgcc -static-libstdc++")
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
  endif()
  set(QX_FUZZ OFF)
  # Static HTTP-only libcurl built by scripts/build-curl-mingw.sh.
  set(QX_CURL_MINGW_DIR "/var/cache/quorix/curl-mingw" CACHE PATH "static libcurl for mingw")
elseif(QX_COCOA)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  set(QX_FUZZ OFF)
  include(${CMAKE_CURRENT_LIST_DIR}/gnustep.cmake)
else()
  add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  option(QX_SANITIZE "Build with AddressSanitizer and UBSan" ON)
  if(QX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(QX_FUZZ ON)
  else()
    set(QX_FUZZ OFF)
  endif()
endif()

# Sets CTest properties on some of the tests discovered in this directory. Discovery happens
# at test time, so the properties go into an include file that CTest reads after the
# discovery's own (call this after qx_add_test).
#   qx_set_test_properties(TESTS Suite.Name ... PROPERTIES RUN_SERIAL TRUE)
function(qx_set_test_properties)
  cmake_parse_arguments(P "" "" "TESTS;PROPERTIES" ${ARGN})
  # One file per call, named by what it sets: a directory may call this several times.
  string(MD5 key "${P_TESTS}|${P_PROPERTIES}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/qx_test_properties_${key}.cmake)
  # if(TEST) is always false when CTest reads this file; set_tests_properties on a name
  # it does not know is ignored there, which is what a renamed test needs.
  set(text "")
  foreach(t IN LISTS P_TESTS)
    string(APPEND text "set_tests_properties(\"${t}\" PROPERTIES ${P_PROPERTIES})\n")
  endforeach()
  file(WRITE ${file} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
