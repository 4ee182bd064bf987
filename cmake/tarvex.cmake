# tarvex_library(<name> [DEPS <libs>...])
# One static library from every .cpp of the current folder, with the project
# root as include root.
function(tarvex_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # the folders' libraries depend on each other in cycles: repeat each
    # cycle often enough on the link line for every symbol to resolve
    set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
endfunction()

# tarvex_test(<subsystem> [DEPS <libs>...])
# One test program per tests/<subsystem> folder; every test case runs in a
# process of its own, so module state starts fresh in each.
function(tarvex_test sub)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    set(exe test_${sub})
    add_executable(${exe} ${srcs})
    target_link_libraries(${exe} PRIVATE tk_testmain ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_compile_definitions(${exe} PRIVATE
        TARVEX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${sub}/data"
        TARVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TARVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${sub}."
        PROPERTIES TIMEOUT 120
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
