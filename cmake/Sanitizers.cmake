# AddressSanitizer and UBSan for every target that links vkm_sanitizers; with the fuzz
# targets also the coverage instrumentation libFuzzer steers by.
option(VKM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
add_library(vkm_sanitizers INTERFACE)
if(VKM_SANITIZE)
  target_compile_options(vkm_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(vkm_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(VKM_BUILD_FUZZERS)
  target_compile_options(vkm_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()
