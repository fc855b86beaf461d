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
#   qx_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [LABELS ...] [RESOURCE_LOCK lock])
# RESOURCE_LOCK names a resource every test of the program shares (a folder, the session).
function(qx_add_test)
  cmake_parse_arguments(T "" "NAME;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  qx_discover_tests(${T_NAME} LABELS "${T_LABELS}" TIMEOUT 300 RESOURCE_LOCK "${T_RESOURCE_LOCK}")
endfunction()

# Registers the tests of a GoogleTest executable with CTest, with the rules that follow from
# a suite's name (so a renamed test cannot silently lose them):
#   Suite...OnDesktop   runs alone: it moves the pointer, takes the focus or the foreground,
#                       raises message boxes, uses the session's clipboard or reads the screen.
#   Suite...InRegistry  takes the lock machine_registry: it writes or reads machine-wide keys
#                       that every test process shares.
# The Dpi144 suites need a prefix set to 144 DPI: they are left out here and run through
# run_dpi144.sh's own test entries.
#   qx_discover_tests(target [LABELS ...] [TIMEOUT seconds] [RESOURCE_LOCK lock])
function(qx_discover_tests target)
  cmake_parse_arguments(D "" "TIMEOUT;RESOURCE_LOCK" "LABELS" ${ARGN})
  if(NOT D_LABELS)
    set(D_LABELS unit)
  endif()
  if(NOT D_TIMEOUT)
    set(D_TIMEOUT 300)
  endif()
  set(registry_lock machine_registry)
  if(D_RESOURCE_LOCK)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "-Dpi144*"
                         PROPERTIES LABELS "${D_LABELS}" TIMEOUT ${D_TIMEOUT} RESOURCE_LOCK ${D_RESOURCE_LOCK})
    list(APPEND registry_lock ${D_RESOURCE_LOCK})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "-Dpi144*"
                         PROPERTIES LABELS "${D_LABELS}" TIMEOUT ${D_TIMEOUT})
  endif()
  # Discovery happens at test time: the rules go into a file that CTest reads after the
  # discovery's own include, which has set ${target}_TESTS to the discovered names.
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_rules.cmake)
  file(WRITE ${file}
"foreach(qx_test IN LISTS ${target}_TESTS)
  if(qx_test MATCHES [[^[A-Za-z0-9]+OnDesktop\\.]])
    set_tests_properties(\"\${qx_test}\" PROPERTIES RUN_SERIAL TRUE)
  elseif(qx_test MATCHES [[^[A-Za-z0-9]+InRegistry\\.]])
    set_tests_properties(\"\${qx_test}\" PROPERTIES RESOURCE_LOCK \"${registry_lock}\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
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
