# VORK_SANITIZE=address,undefined or thread: instruments everything built in this tree.
if(VORK_SANITIZE)
  add_compile_options(-fsanitize=${VORK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VORK_SANITIZE})
endif()

# Fuzz builds (clang only): every library is instrumented for coverage and checked with
# ASan and UBSan; each fuzz target adds -fsanitize=fuzzer at its own link.
if(VORK_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORK_BUILD_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Builds only the fuzz targets, not the shared library and programs around them.
  add_custom_target(vork_fuzzers)
endif()

# A libFuzzer target: vork_fuzz_target(name source.cpp LIBS lib...)
function(vork_fuzz_target name source)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  add_dependencies(vork_fuzzers ${name})
endfunction()
