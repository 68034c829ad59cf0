# What a folder's code may include, held by the build. Every include names its folder from the
# top of the tree ("node/quento.h"); a library is given, as its include directory, a folder of
# links made here holding its own folder and those of the layers below it, and nothing else, so
# that an include across the rule does not compile. The rule: docs/developpement.md.
function(quento_couche cible)
    set(racine ${CMAKE_BINARY_DIR}/couches/${cible})
    file(MAKE_DIRECTORY ${racine})
    # The ground, commun/ and board/, is below every layer.
    foreach(dossier commun board ${ARGN})
        if(NOT IS_SYMLINK ${racine}/${dossier})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dossier} ${racine}/${dossier} SYMBOLIC)
        endif()
    endforeach()
    get_target_property(genre ${cible} TYPE)
    if(genre STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${cible} INTERFACE ${racine})
    else()
        target_include_directories(${cible} PUBLIC ${racine})
    endif()
endfunction()
