# A document as a package ships it: each relative link to a file the package does not hold (the
# licence's file, the developers' pages...) becomes plain text that says where that file is, in
# Quento's source tree. The package keeps the source's layout (README.md beside docs/), so a
# link is resolved in source terms.
# cmake -DSOURCE=<document> -DDESTINATION=<copy> -DDOSSIER=<its folder in the tree, "" or docs>
#       -DLIVRES=<the files the package ships, from the tree's top, comma-separated> -P liens.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" LIVRES "${LIVRES}")
file(READ ${SOURCE} texte)
# The targets, out of a copy without the brackets, which would split a CMake list wrongly.
string(REPLACE "](" "<lien>(" reperes "${texte}")
string(REGEX MATCHALL "<lien>\\([^)# ]+[^)]*\\)" liens "${reperes}")
list(REMOVE_DUPLICATES liens)
foreach(lien IN LISTS liens)
    string(REGEX REPLACE "^<lien>\\(([^)#]*).*\\)$" "\\1" cible "${lien}")
    string(REPLACE "<lien>(" "](" lien "${lien}")
    # An address (https:, mailto:) leaves the package on purpose.
    if(cible MATCHES "^[a-z]+:")
        continue()
    endif()
    if(DOSSIER)
        set(chemin "${DOSSIER}/${cible}")
    else()
        set(chemin "${cible}")
    endif()
    cmake_path(NORMAL_PATH chemin)
    if(chemin IN_LIST LIVRES)
        continue()
    endif()
    string(REGEX REPLACE "([][()+*.?^$|\\\\])" "\\\\\\1" motif "${lien}")
    set(ailleurs "in Quento's source tree, not installed")
    string(REGEX REPLACE "!?\\[([^]]*)${motif}" "\\1 (`${chemin}` ${ailleurs})" texte "${texte}")
    string(REPLACE "`${chemin}` (`${chemin}` ${ailleurs})" "`${chemin}` (${ailleurs})" texte "${texte}")
    string(REPLACE "${chemin} (`${chemin}` ${ailleurs})" "`${chemin}` (${ailleurs})" texte "${texte}")
endforeach()
file(WRITE ${DESTINATION} "${texte}")
