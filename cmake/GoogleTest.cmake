# GoogleTest as GTest::gtest, GTest::gtest_main, GTest::gmock: installed, or built from
# VKM_GTEST_SOURCE_DIR with this project's compiler (a cross build cannot link the host's).
if(VKM_GTEST_SOURCE_DIR)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Defines the GTest:: names itself.
  add_subdirectory(${VKM_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
