# Hardening for every target this project compiles: position-independent
# executables in every build type, and the other flags in the optimised
# build types (Release, RelWithDebInfo, MinSizeRel); Debug and the sanitizer
# build go without those, and so does a distribution's "None". The flags
# are those of the OpenSSF Compiler Options Hardening Guide for C and C++
# that fit a small program, each where the compiler has it. Flags a user
# passes in CMAKE_CXX_FLAGS reach the compiler ahead of these; a
# _FORTIFY_SOURCE level there or in an optimised build type's flags is
# kept. Included before any target is made.

option(EPOCHCLOCK_HARDENING
       "Add the project's hardening flags; OFF leaves hardening to the caller's flags" ON)

if(NOT EPOCHCLOCK_HARDENING)
    return()
endif()

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

# Sets OUT to the _FORTIFY_SOURCE level to build with: 3 where the compiler
# can size objects at run time and the C library checks with it (GCC 12 or
# clang 9 with glibc 2.34 or later), else 2; never below the level the
# compiler sets by itself when optimising, as Ubuntu's, Alpine's and
# Gentoo's do.
function(fortify_level out)
    set(CMAKE_REQUIRED_FLAGS "-O2")
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles(
        "#include <cstdio>
        #if !defined(__has_builtin) || !__has_builtin(__builtin_dynamic_object_size)
        #error no run-time object sizes
        #endif
        #if !defined(__GLIBC__) || __GLIBC__ * 100 + __GLIBC_MINOR__ < 234
        #error no level 3 in the C library
        #endif
        int main() { return 0; }"
        EPOCHCLOCK_FORTIFY_3)
    foreach(level 4 3)
        check_cxx_source_compiles(
            "#include <cstdio>
            #if !defined(_FORTIFY_SOURCE) || _FORTIFY_SOURCE < ${level}
            #error below
            #endif
            int main() { return 0; }"
            EPOCHCLOCK_COMPILER_FORTIFY_${level})
        if(EPOCHCLOCK_COMPILER_FORTIFY_${level})
            set(${out} ${level} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    if(EPOCHCLOCK_FORTIFY_3)
        set(${out} 3 PARENT_SCOPE)
    else()
        set(${out} 2 PARENT_SCOPE)
    endif()
endfunction()

# Adds FLAG to the list named LIST where the compiler takes it.
macro(append_if_supported list flag)
    string(MAKE_C_IDENTIFIER "EPOCHCLOCK_HAS${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
        list(APPEND ${list} ${flag})
    endif()
endmacro()

# Position-independent executables, so address-space randomisation covers
# the program's own code too.
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(optimised "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
# A canary in functions with arrays on the stack; format strings that
# cannot be abused; the C++ library's checks on indices and preconditions,
# which cost little.
set(hardening_compile -fstack-protector-strong -Wformat -Werror=format-security
                      -D_GLIBCXX_ASSERTIONS)
# Checked string and memory functions where sizes are known; it works only
# with the optimiser, which every build type named above turns on. Undefined
# first, so that a level the compiler sets itself is replaced, not redefined
# with a warning.
if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_RELEASE} ${CMAKE_CXX_FLAGS_RELWITHDEBINFO} ${CMAKE_CXX_FLAGS_MINSIZEREL}"
   MATCHES "_FORTIFY_SOURCE")
    fortify_level(level)
    list(APPEND hardening_compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level})
endif()
# No optimisation may drop a check for a null pointer or an overflow, and
# code that reads one type through another stays as written.
list(APPEND hardening_compile -fno-delete-null-pointer-checks -fno-strict-overflow
     -fno-strict-aliasing)
# Indirect-branch and return protection: Intel CET on x86, pointer
# authentication and branch targets on arm64.
append_if_supported(hardening_compile -fcf-protection=full)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    append_if_supported(hardening_compile -mbranch-protection=standard)
endif()
# Large stack allocations probed page by page, so none can jump over the
# guard page into other memory.
append_if_supported(hardening_compile -fstack-clash-protection)
# Automatic variables start as zero, so none is ever read uninitialised.
append_if_supported(hardening_compile -ftrivial-auto-var-init=zero)
add_compile_options("$<${optimised}:${hardening_compile}>")

# Relocation tables read-only after start-up, every symbol bound at start so
# the whole GOT can be, a stack that is never executable, and only the
# libraries the program itself uses loaded.
add_link_options(
    "$<${optimised}:LINKER:-z,relro;LINKER:-z,now;LINKER:-z,noexecstack;LINKER:--as-needed;LINKER:--no-copy-dt-needed-entries>"
)
