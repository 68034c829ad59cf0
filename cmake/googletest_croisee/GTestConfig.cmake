# GoogleTest for a cross build. Debian ships GoogleTest's source in /usr/src/googletest; the
# libraries are built from it with the cross compiler, inside this build tree, instead of being
# looked for among the host's (which are for the build machine). A cross preset points GTest_DIR
# here, so that find_package(GTest) finds these targets.
set(quento_source_googletest /usr/src/googletest)
if(NOT EXISTS ${quento_source_googletest}/CMakeLists.txt)
    set(GTest_FOUND FALSE)
    set(GTest_NOT_FOUND_MESSAGE "no GoogleTest source in ${quento_source_googletest} (package googletest)")
    return()
endif()

if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${quento_source_googletest} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
foreach(quento_cible gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${quento_cible})
        add_library(GTest::${quento_cible} ALIAS ${quento_cible})
    endif()
endforeach()
set(GTest_FOUND TRUE)
