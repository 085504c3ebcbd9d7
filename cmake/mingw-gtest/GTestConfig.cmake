# GoogleTest for the Windows cross build. Debian ships no mingw build of it, so it is built
# here from Debian's source package, with the same compiler and flags as the tests. The
# win64 preset points GTest_DIR at this folder; find_package(GTest) then lands here.
set(VOIDPIN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to cross-build")

if(NOT TARGET gtest)
    if(NOT EXISTS ${VOIDPIN_GTEST_SOURCE_DIR}/CMakeLists.txt)
        set(GTest_FOUND FALSE)
        set(GTest_NOT_FOUND_MESSAGE
            "no GoogleTest sources at ${VOIDPIN_GTEST_SOURCE_DIR} (Debian package googletest)")
        return()
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${VOIDPIN_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(GTest_FOUND TRUE)
