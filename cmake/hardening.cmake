# Hardening for every target this project compiles, in the optimised build
# types (Release, RelWithDebInfo, MinSizeRel); Debug and the sanitizer build
# go without, and so does a distribution's "None". Flags a user passes in
# CMAKE_CXX_FLAGS reach the compiler ahead of these; a _FORTIFY_SOURCE level
# among them is kept. Included before any target is made.

option(EPOCHCLOCK_HARDENING
       "Add the project's hardening flags; OFF leaves hardening to the caller's flags" ON)

# A plain `cmake -S . -B build` builds what users run: the release build.
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(NOT multi_config AND NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type (Release when none is given)" FORCE)
endif()

if(NOT EPOCHCLOCK_HARDENING)
    return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# Position-independent executables, so address-space randomisation covers
# the program's own code too.
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
# A canary in functions with arrays on the stack; format strings that
# cannot be abused.
set(hardening_compile -fstack-protector-strong -Wformat -Werror=format-security)
# Checked string and memory functions where sizes are known; it works only
# with the optimiser, which every build type named above turns on.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    list(APPEND hardening_compile -D_FORTIFY_SOURCE=2)
endif()
# Indirect-branch and return protection (Intel CET); x86 compilers only.
check_cxx_compiler_flag(-fcf-protection HAVE_CF_PROTECTION)
if(HAVE_CF_PROTECTION)
    list(APPEND hardening_compile -fcf-protection)
endif()
# Large stack allocations probed page by page, so none can jump over the
# guard page into other memory.
check_cxx_compiler_flag(-fstack-clash-protection HAVE_STACK_CLASH_PROTECTION)
if(HAVE_STACK_CLASH_PROTECTION)
    list(APPEND hardening_compile -fstack-clash-protection)
endif()
# Paths under the source directory are written relative to it (in debug
# information and __FILE__), so clones in different places build the same.
list(APPEND hardening_compile "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
add_compile_options("$<${optimised}:${hardening_compile}>")

# Relocation tables read-only after start-up, every symbol bound at start so
# the whole GOT can be, and a stack that is never executable.
add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now;LINKER:-z,noexecstack>")
