# The build's shape comes from layers.txt: one static library per layer,
# made of the .cpp files of the layer's folders, each linking only the

# every library appears once on a link line.
#
# tarvex_read_layers() sets, in the caller's scope:
#   TARVEX_LAYERS            the layer names, bottom first
#   TARVEX_LAYER_<layer>     the folders of a layer
#   TARVEX_FOLDER_LAYER_<f>  the layer of folder f ("core/info" -> info; the
#                            slash becomes an underscore in the name)
function(tarvex_read_layers)
    file(STRINGS ${CMAKE_SOURCE_DIR}/layers.txt lines)
    set(layers "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([a-z]+):(.*)$")
            set(layer ${CMAKE_MATCH_1})
            string(STRIP "${CMAKE_MATCH_2}" rest)
            string(REPLACE " " ";" folders "${rest}")
            list(APPEND layers ${layer})
            set(TARVEX_LAYER_${layer} ${folders} PARENT_SCOPE)
            foreach(f IN LISTS folders)
                string(REPLACE "/" "_" key ${f})
                set(TARVEX_FOLDER_LAYER_${key} ${layer} PARENT_SCOPE)
            endforeach()
        endif()
    endforeach()
    set(TARVEX_LAYERS ${layers} PARENT_SCOPE)
endfunction()

# tarvex_layer_library(<layer> <below>)
# The static library <layer> from the .cpp files of the layer's folders
# (not their sub-folders), linking the libraries <below>.
function(tarvex_layer_library layer below)
    set(srcs "")
    foreach(f IN LISTS TARVEX_LAYER_${layer})
        file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${f}/*.cpp)
        list(APPEND srcs ${s})
    endforeach()
    add_library(${layer} STATIC ${srcs})
    target_include_directories(${layer} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${layer} PUBLIC ${below})
endfunction()

# The scanner library's configuration the tests use: only its test backend,
# with two devices that draw the colour pattern at 75 dpi. SANE_CONFIG_DIR
# names this folder alone (no trailing ':'), so no system configuration is
# read.
set(TARVEX_SANE_CONFIG ${CMAKE_BINARY_DIR}/sane)
file(WRITE ${TARVEX_SANE_CONFIG}/dll.conf "test\n")
file(WRITE ${TARVEX_SANE_CONFIG}/test.conf
    "number_of_devices 2\n"
    "test-picture \"Color pattern\"\n"
    "resolution 75.0\n")

# The environment every test runs in, so that plain ctest passes as ./test
# does: the offscreen platform, the sanitizers' options, the leak
# suppressions of system libraries, the scanner library's test
# configuration, and the decimal-comma locale the build makes beside the
# tests.
set(TARVEX_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "SANE_CONFIG_DIR=${TARVEX_SANE_CONFIG}"
    "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# tarvex_test(<folder> LIBS <libs>... [EXTRA <sources>...])
# One test program for tests/<folder>, from its .cpp files and the helper
# sources EXTRA (paths below tests/); every test case runs in a process of
# its own, so module state starts fresh in each. Test names begin with the
# subsystem ("core." for tests/core and tests/core/info).
function(tarvex_test folder)
    cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(e IN LISTS ARG_EXTRA)
        list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${e})
    endforeach()
    string(REPLACE "/" "_" exe test_${folder})
    string(REGEX REPLACE "/.*" "" sub ${folder})
    add_executable(${exe} ${srcs})
    target_link_libraries(${exe} PRIVATE tk_testmain ${ARG_LIBS} GTest::gmock GTest::gtest)
    target_compile_definitions(${exe} PRIVATE
        TARVEX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${sub}/data"
        TARVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TARVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(${exe} tarvex_test_locale)
    gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${sub}."
        # the import matrices make their fixtures with external tools; a
        # machine busy with other builds needs more than two minutes
        PROPERTIES TIMEOUT 300)
    # The environment goes on each discovered test once the discovery has
    # listed them (${exe}_TESTS): a list of several variables would not
    # survive the discovery's own property passing.
    set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_env.cmake)
    file(WRITE ${env_file}
        "foreach(t IN LISTS ${exe}_TESTS)\n"
        "    set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${TARVEX_TEST_ENV}\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
