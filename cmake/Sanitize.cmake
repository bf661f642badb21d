# VOSK_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (the vptr
# check included). Every report is fatal: no recovery, so a test that triggers one fails.
# VOSK_FUZZ=ON adds the libFuzzer instrumentation (clang only) so the fuzz targets in fuzz/ can link
# the same libraries.
option(VOSK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VOSK_FUZZ "Build the libFuzzer targets in fuzz/ (clang, implies VOSK_SANITIZE)" OFF)
if(VOSK_FUZZ)
  set(VOSK_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(VOSK_SANITIZE)
  set(_vosk_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_vosk_san})
  add_link_options(-fsanitize=address,undefined)
  # The test runs read their options from here (see tests/CMakeLists.txt).
  set(VOSK_SAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/sanitizer)
  set(VOSK_SAN_ENV
    "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${VOSK_SAN_SUPPRESSIONS}/ubsan.supp"
    "LSAN_OPTIONS=suppressions=${VOSK_SAN_SUPPRESSIONS}/lsan.supp:print_suppressions=0")
endif()
