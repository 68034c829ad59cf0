# Run by cpack on every package it made: unpacks it and builds it again with dpkg-deb, so that two
# builds of one commit give the same bytes. Every file then carries the commit's time, root as
# owner, every directory mode 0755, and dpkg-deb writes the members in name order, with that time
# in the ar and tar headers (SOURCE_DATE_EPOCH). The programs' package also gets the field CPack
# cannot write, Built-Using.
foreach(paquet IN LISTS CPACK_PACKAGE_FILES)
    set(arbre ${paquet}.arbre)
    file(REMOVE_RECURSE ${arbre})
    execute_process(COMMAND dpkg-deb --raw-extract ${paquet} ${arbre} COMMAND_ERROR_IS_FATAL ANY)
    file(READ ${arbre}/DEBIAN/control controle)
    if(CPACK_QUENTO_BUILT_USING AND controle MATCHES "(^|\n)Package: ${CPACK_QUENTO_PAQUET_STATIQUE}\n")
        string(REPLACE "\nDescription:" "\nBuilt-Using: ${CPACK_QUENTO_BUILT_USING}\nDescription:"
               controle "${controle}")
        file(WRITE ${arbre}/DEBIAN/control "${controle}")
    endif()
    execute_process(COMMAND find ${arbre} -exec touch --no-dereference --date=@${CPACK_QUENTO_EPOQUE} {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    # The directories cmake --install made took the builder's umask (0775 under 0002): all 0755,
    # as Debian's are. (The files' modes are the install rules' own.)
    execute_process(COMMAND find ${arbre} -type d -exec chmod 0755 {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${paquet})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_QUENTO_EPOQUE}
                            dpkg-deb --root-owner-group --build ${arbre} ${paquet}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${arbre})
endforeach()
