# Writes OUTPUT, a header naming the version and the source tree's git revision, and touches it
# only when the text changes, so a commit recompiles one file and not the tree.
execute_process(
    COMMAND git -C ${SOURCE_DIR} describe --always --dirty --abbrev=12 --exclude=*
    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR revision STREQUAL "")
    # A tarball without its history.
    set(revision "unknown")
endif()
set(text "#pragma once\n#define ORLET_VERSION \"${VERSION}\"\n#define ORLET_GIT_REVISION \"${revision}\"\n")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
endif()
