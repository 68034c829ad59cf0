# Run by cpack on the installed tree before it packs it: strips the programs as Debian's own
# packages are stripped, the compiler's .comment and .note sections included.
file(GLOB_RECURSE fichiers LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER fichiers INCLUDE REGEX "/bin/[^/]+$")
foreach(programme IN LISTS fichiers)
    execute_process(
        COMMAND ${CPACK_QUENTO_STRIP} --strip-unneeded --remove-section=.comment
                --remove-section=.note ${programme}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
