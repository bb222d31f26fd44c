# Reads cmake/architectures, the table of the CPUs we build for: sets
# EPOCHCLOCK_ARCHITECTURES to its rows (its lines, fields split by spaces)
# and ARCHITECTURE_FIELDS to the names of the fields, in their order.

set(ARCHITECTURE_FIELDS deb uname triplet qemu machine bits order float)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/architectures EPOCHCLOCK_ARCHITECTURES REGEX "^[a-z]")

# Sets OUT to FIELD (one of ARCHITECTURE_FIELDS) of the row ROW, a line of
# the table.
function(architecture_field row field out)
    string(REGEX REPLACE " +" ";" row "${row}")
    list(FIND ARCHITECTURE_FIELDS ${field} at)
    list(GET row ${at} value)
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# Sets OUT to FIELD of the Debian architecture DEB; fails where the table
# has no such row.
function(architecture deb field out)
    foreach(row IN LISTS EPOCHCLOCK_ARCHITECTURES)
        architecture_field("${row}" deb name)
        if(name STREQUAL deb)
            architecture_field("${row}" ${field} value)
            set(${out} ${value} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "cmake/architectures has no architecture ${deb}")
endfunction()
