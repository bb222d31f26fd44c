# What a built binary is for, read from its ELF header rather than from the
# compiler's name or a toolchain file, which flags such as -m32 override.

# The CPUs we build for, with their ELF identity, are those of the CPU
# table (cmake/architectures.txt).
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)

# Sets OUT to the header field of SIZE bytes at OFFSET, as a number, from
# the header's bytes in HEX (two digits a byte) in byte ORDER.
function(elf_field out hex offset size order)
    math(EXPR start "${offset} * 2")
    math(EXPR length "${size} * 2")
    string(SUBSTRING "${hex}" ${start} ${length} bytes)
    if(order STREQUAL "LE")
        string(REGEX MATCHALL ".." pairs "${bytes}")
        list(REVERSE pairs)
        string(JOIN "" bytes ${pairs})
    endif()
    math(EXPR value "0x${bytes}")
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# Sets DEB_OUT and UNAME_OUT to the Debian architecture and `uname -m`
# name of the ELF executable BINARY, both empty if its machine is none we
# build for; ELF_MACHINE_READ says what its header gives, for messages. A
# machine we build for with another class, byte order or float ABI (x32,
# big-endian aarch64) is an error: no name of ours fits it, and a guess
# from elsewhere would be one of ours.
function(elf_machine binary deb_out uname_out)
    file(READ "${binary}" hex LIMIT 52 HEX)
    string(SUBSTRING "${hex}" 0 8 magic)
    if(NOT magic STREQUAL "7f454c46")
        message(FATAL_ERROR "${binary} is not an ELF file")
    endif()
    elf_field(class "${hex}" 4 1 BE)
    elf_field(data "${hex}" 5 1 BE)
    set(bits 32)
    set(flags_at 36)
    if(class EQUAL 2)
        set(bits 64)
        set(flags_at 48)
    endif()
    set(order LE)
    if(data EQUAL 2)
        set(order BE)
    endif()
    elf_field(machine "${hex}" 18 2 ${order})
    # EF_ARM_ABI_FLOAT_HARD and EF_ARM_ABI_FLOAT_SOFT.
    set(float -)
    if(machine EQUAL 40)
        elf_field(flags "${hex}" ${flags_at} 4 ${order})
        math(EXPR hard "${flags} & 0x400")
        math(EXPR soft "${flags} & 0x200")
        if(hard)
            set(float hard)
        elseif(soft)
            set(float soft)
        endif()
    endif()
    set(read "ELF machine ${machine} (${bits} bits, ${order}, float ABI ${float})")
    set(ELF_MACHINE_READ "${read}" PARENT_SCOPE)
    set(known_machine FALSE)
    foreach(row IN LISTS ARCHITECTURE_ROWS)
        foreach(field machine bits order float)
            architecture_field("${row}" ${field} listed_${field})
        endforeach()
        if(machine EQUAL listed_machine)
            set(known_machine TRUE)
        endif()
        if("${machine};${bits};${order};${float}" STREQUAL
           "${listed_machine};${listed_bits};${listed_order};${listed_float}")
            architecture_field("${row}" deb deb)
            architecture_field("${row}" uname uname)
            set(${deb_out} ${deb} PARENT_SCOPE)
            set(${uname_out} ${uname} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    if(known_machine)
        message(FATAL_ERROR "${binary} is for ${read}: we build for that machine, but not with "
                            "that class, byte order or float ABI")
    endif()
    set(${deb_out} "" PARENT_SCOPE)
    set(${uname_out} "" PARENT_SCOPE)
endfunction()

# In script mode, for the shell tools: with -DBINARY=FILE, prints FILE's
# Debian architecture and `uname -m` name; without, those of every CPU.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(DEFINED BINARY)
        elf_machine("${BINARY}" deb uname)
        if(NOT deb)
            message(FATAL_ERROR "${BINARY} is for ${ELF_MACHINE_READ}, none of the CPUs we build for")
        endif()
        message("${deb} ${uname}")
    else()
        foreach(row IN LISTS ARCHITECTURE_ROWS)
            architecture_field("${row}" deb deb)
            architecture_field("${row}" uname uname)
            message("${deb} ${uname}")
        endforeach()
    endif()
endif()
