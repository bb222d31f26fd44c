# Hardening for every optimised build (Release, RelWithDebInfo, MinSizeRel),
# whichever preset or command line configured it. Flags a user passes in
# CMAKE_CXX_FLAGS still reach the compiler, ahead of these on its command
# line; a _FORTIFY_SOURCE level among them is kept.

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set_target_properties(epochclock PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(optimised "$<NOT:$<CONFIG:Debug>>")
set(hardening_compile -fstack-protector-strong -Wformat -Werror=format-security)
# Fortification needs the optimiser; a user who chose a level keeps it.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    list(APPEND hardening_compile -D_FORTIFY_SOURCE=2)
endif()
# Control-flow protection exists on x86 only.
check_cxx_compiler_flag(-fcf-protection HAVE_CF_PROTECTION)
if(HAVE_CF_PROTECTION)
    list(APPEND hardening_compile -fcf-protection)
endif()
# No build directory in the binary, so builds from different places match.
list(APPEND hardening_compile "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")

target_compile_options(epochclock PRIVATE "$<${optimised}:${hardening_compile}>")
target_link_options(
    epochclock PRIVATE "$<${optimised}:LINKER:-z,relro;LINKER:-z,now;LINKER:-z,noexecstack>"
)

# The compiler's identification in .comment is of no use in an installed
# binary.
if(CMAKE_OBJCOPY)
    add_custom_command(
        TARGET epochclock
        POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:epochclock>
        VERBATIM
    )
endif()
