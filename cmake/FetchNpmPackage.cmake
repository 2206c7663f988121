# cmake -DNPM=<npm> -DPACKAGE=<name> -DVERSION=<exact> -DSHA256=<hex> -DOUTPUT=<file.tgz>
#       [-DARCHIVE=<local copy>] -P FetchNpmPackage.cmake
# Puts one pinned npm package tarball at OUTPUT and checks it against its pinned SHA-256. The
# tarball comes from ARCHIVE when given (offline builds), else from the registry through
# `npm pack`, which serves it from npm's own cache when it has it.
foreach(required PACKAGE VERSION SHA256 OUTPUT)
    if(NOT ${required})
        message(FATAL_ERROR "FetchNpmPackage: ${required} is not set")
    endif()
endforeach()

get_filename_component(folder ${OUTPUT} DIRECTORY)
set(staging ${folder}/staging)
file(REMOVE_RECURSE ${staging})
file(MAKE_DIRECTORY ${staging})

if(ARCHIVE)
    file(COPY_FILE ${ARCHIVE} ${staging}/package.tgz)
else()
    if(NOT NPM)
        message(FATAL_ERROR "FetchNpmPackage: npm is needed to fetch ${PACKAGE}@${VERSION} "
            "(scripts/deps.sh installs it), or give a copy of the tarball")
    endif()
    execute_process(
        COMMAND ${NPM} pack ${PACKAGE}@${VERSION} --prefer-offline --ignore-scripts --silent
            --pack-destination ${staging}
        RESULT_VARIABLE result
        OUTPUT_QUIET
        ERROR_VARIABLE errors)
    file(GLOB packed ${staging}/*.tgz)
    list(LENGTH packed count)
    if(NOT result EQUAL 0 OR NOT count EQUAL 1)
        message(FATAL_ERROR "FetchNpmPackage: `npm pack ${PACKAGE}@${VERSION}` failed: ${errors}")
    endif()
    file(RENAME ${packed} ${staging}/package.tgz)
endif()

file(SHA256 ${staging}/package.tgz actual)
if(NOT actual STREQUAL SHA256)
    file(REMOVE_RECURSE ${staging})
    message(FATAL_ERROR "FetchNpmPackage: ${PACKAGE}@${VERSION} has SHA-256 ${actual}, "
        "expected ${SHA256}; nothing was kept")
endif()
file(RENAME ${staging}/package.tgz ${OUTPUT})
file(REMOVE_RECURSE ${staging})
