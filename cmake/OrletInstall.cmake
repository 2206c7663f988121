# Install helpers shared by the subsystems.

# orlet_install_man_page(<page.N>): fills in the version and installs the page compressed, as
# manual pages are kept.
function(orlet_install_man_page source)
    get_filename_component(name ${source} NAME)
    string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${name})
    configure_file(${source} ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND gzip -9 -n -f -k ${page}
        DEPENDS ${page}
        VERBATIM)
    add_custom_target(man-${name} ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
