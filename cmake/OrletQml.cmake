# orlet_qml_module(<target> URI <Orlet.X> [QML_FILES …] [SOURCES …] [LIBS …]): a subsystem's views as
# one static QML module, compiled ahead of time by qmlcachegen, with its qmllint run as a test.
# The program links `<target>plugin` and imports it with Q_IMPORT_QML_PLUGIN(<Orlet_XPlugin>);
# `orlet_link_views(<consumer> <target>…)` does both.
function(orlet_qml_module target)
    cmake_parse_arguments(ARG "" "URI" "QML_FILES;SOURCES;LIBS;DEPENDENCIES" ${ARGN})
    string(REPLACE "." "/" module_path ${ARG_URI})
    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${module_path}
        QML_FILES ${ARG_QML_FILES}
        SOURCES ${ARG_SOURCES}
        DEPENDENCIES QtQuick ${ARG_DEPENDENCIES}
    )
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Quick ${ARG_LIBS})
    if(ORLET_TESTS AND ARG_QML_FILES)
        add_test(NAME ${target}_qmllint
            COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target}_qmllint)
        # Through the build tool, one at a time: two builds must not share one tree at once.
        set_tests_properties(${target}_qmllint PROPERTIES LABELS qmllint RESOURCE_LOCK build_tree)
    endif()
    string(REPLACE "." "_" plugin_symbol ${ARG_URI})
    set_target_properties(${target} PROPERTIES ORLET_QML_PLUGIN ${plugin_symbol}Plugin)
endfunction()

# Links the view modules into a program and generates the Q_IMPORT_QML_PLUGIN lines it needs:
# a static module's types register only when its plugin object is pulled in.
function(orlet_link_views consumer)
    set(lines "// Generated: the static QML modules this program uses.\n#include <QtQml/qqmlextensionplugin.h>\n")
    foreach(module IN LISTS ARGN)
        get_target_property(symbol ${module} ORLET_QML_PLUGIN)
        target_link_libraries(${consumer} PRIVATE ${module} ${module}plugin)
        string(APPEND lines "Q_IMPORT_QML_PLUGIN(${symbol})\n")
    endforeach()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${consumer}_qml_imports.cpp)
    file(GENERATE OUTPUT ${file} CONTENT "${lines}")
    target_sources(${consumer} PRIVATE ${file})
endfunction()
