# GNUstep's Foundation and AppKit for the cocoa flavour. Objective-C++ sources (.mm) are built
# by the same GCC as the C++ ones, with the flags gnustep-config gives for its runtime; the
# build-system ones among them (dependency files, optimisation, debug level, warnings, the
# current folder on the include path) are left to CMake and to this project.
#   qx_gnustep_base: Foundation;  qx_gnustep_gui: AppKit (and Foundation).

# The same GCC as for C++: GNUstep's runtime here is GCC's.
if(NOT CMAKE_OBJCXX_COMPILER)
  set(CMAKE_OBJCXX_COMPILER "${CMAKE_CXX_COMPILER}")
endif()
enable_language(OBJCXX)
# CMake has no standard flags for GCC's Objective-C++: the language level is given here.
add_compile_options($<$<COMPILE_LANGUAGE:OBJCXX>:-std=c++20>)

find_program(QX_GNUSTEP_CONFIG gnustep-config REQUIRED)
execute_process(COMMAND ${QX_GNUSTEP_CONFIG} --objc-flags OUTPUT_VARIABLE qx_objc_flags
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${QX_GNUSTEP_CONFIG} --base-libs OUTPUT_VARIABLE qx_base_libs
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${QX_GNUSTEP_CONFIG} --gui-libs OUTPUT_VARIABLE qx_gui_libs
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

separate_arguments(qx_objc_flags UNIX_COMMAND "${qx_objc_flags}")
set(qx_objc_kept "")
foreach(flag IN LISTS qx_objc_flags)
  if(flag MATCHES "^-(MMD|MP|g|O[0-9s]?|Wall|I\\.)$")
    continue()
  endif()
  list(APPEND qx_objc_kept "${flag}")
endforeach()
# Libraries go after the objects on the link line, the other flags before them.
function(qx_split_link_flags text libs_var options_var)
  separate_arguments(flags UNIX_COMMAND "${text}")
  set(libs "")
  set(options "")
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-l")
      list(APPEND libs "${flag}")
    else()
      list(APPEND options "${flag}")
    endif()
  endforeach()
  set(${libs_var} "${libs}" PARENT_SCOPE)
  set(${options_var} "${options}" PARENT_SCOPE)
endfunction()
qx_split_link_flags("${qx_base_libs}" qx_base_link_libs qx_base_link_options)
qx_split_link_flags("${qx_gui_libs}" qx_gui_link_libs qx_gui_link_options)

add_library(qx_gnustep_base INTERFACE)
target_compile_options(qx_gnustep_base INTERFACE "$<$<COMPILE_LANGUAGE:OBJCXX>:${qx_objc_kept}>"
                       # GNUstep's headers trip these on every include.
                       "$<$<COMPILE_LANGUAGE:OBJCXX>:-Wno-deprecated-declarations;-Wno-unused-but-set-variable;-Wno-subobject-linkage;-Wno-expansion-to-defined>")
target_link_options(qx_gnustep_base INTERFACE ${qx_base_link_options})
target_link_libraries(qx_gnustep_base INTERFACE ${qx_base_link_libs})

add_library(qx_gnustep_gui INTERFACE)
target_link_libraries(qx_gnustep_gui INTERFACE qx_gnustep_base)
target_link_options(qx_gnustep_gui INTERFACE ${qx_gui_link_options})
target_link_libraries(qx_gnustep_gui INTERFACE ${qx_gui_link_libs})
