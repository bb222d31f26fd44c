# Reads cmake/architectures.txt, the CPU table: sets ARCHITECTURE_ROWS to
# its rows, each a whole line, and ARCHITECTURE_FIELDS to the names of the
# fields, as its first row gives them. Defines architecture() and
# architecture_field() to read a field, and refuses a table that names a
# deb or uname twice.

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/architectures.txt ARCHITECTURE_ROWS REGEX "^[a-z]")
list(POP_FRONT ARCHITECTURE_ROWS ARCHITECTURE_FIELDS)
string(REGEX REPLACE " +" ";" ARCHITECTURE_FIELDS "${ARCHITECTURE_FIELDS}")

# Sets OUT to FIELD (one of ARCHITECTURE_FIELDS) of the row ROW, a line of
# the table.
function(architecture_field row field out)
    string(REGEX REPLACE " +" ";" row "${row}")
    list(FIND ARCHITECTURE_FIELDS ${field} at)
    if(at EQUAL -1)
        message(FATAL_ERROR "cmake/architectures.txt has no field ${field}")
    endif()
    list(GET row ${at} value)
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# Sets OUT to FIELD of the Debian architecture DEB; fails where the table
# has no such row.
function(architecture deb field out)
    foreach(row IN LISTS ARCHITECTURE_ROWS)
        architecture_field("${row}" deb name)
        if(name STREQUAL deb)
            architecture_field("${row}" ${field} value)
            set(${out} ${value} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "cmake/architectures.txt has no architecture ${deb}")
endfunction()

# Each CPU's package and archive are named after its Debian architecture
# and its `uname -m` name: two rows with one name would make two files of
# one name.
foreach(field deb uname)
    set(names "")
    foreach(row IN LISTS ARCHITECTURE_ROWS)
        architecture_field("${row}" ${field} name)
        list(FIND names "${name}" seen)
        if(NOT seen EQUAL -1)
            message(FATAL_ERROR "cmake/architectures.txt names ${field} ${name} twice; each row "
                                "needs a ${field} of its own, which names its files")
        endif()
        list(APPEND names ${name})
    endforeach()
endforeach()
