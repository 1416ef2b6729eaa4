# The Windows build is made on Linux with the mingw-w64 sysroot's toolchain file
# (scripts/windows/sysroot.sh prints where it is); there its programs, the tests included, run
# under Wine.
if(NOT WIN32)
    return()
endif()
enable_language(RC)

# The sysroot holds the DLLs the programs load and the deploy helper that collects them.
if(DEFINED WIN_SYSROOT)
    set(sysroot_guess "${WIN_SYSROOT}")
else()
    get_filename_component(sysroot_guess "${Qt6_DIR}/../../.." ABSOLUTE)
endif()
set(TRAMORA_WINDOWS_SYSROOT "${sysroot_guess}" CACHE PATH "Windows sysroot (bin/ with the DLLs, plugins/ with Qt's plugins)")
if(NOT EXISTS "${TRAMORA_WINDOWS_SYSROOT}/share/win-sysroot/deploy.sh")
    message(FATAL_ERROR "No Windows sysroot at '${TRAMORA_WINDOWS_SYSROOT}': set TRAMORA_WINDOWS_SYSROOT")
endif()

# Every executable made from here on runs through Wine when CTest starts it; a test run with
# no TRAMORA_WINE_SESSION of its own keeps its Wine prefix in the build folder.
if(CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${PROJECT_SOURCE_DIR}/scripts/windows/wine-run.sh"
        --sysroot "${TRAMORA_WINDOWS_SYSROOT}"
        --session "${PROJECT_BINARY_DIR}/wine-session")
endif()

# Gives a program its manifest (UTF-8 as the active code page, so that narrow file names and
# texts of the C library are UTF-8 as on Linux; no elevation) and its version resource.
function(tramora_windows_resources target description)
    set(TRAMORA_RC_NAME "${target}")
    set(TRAMORA_RC_FILE_NAME "${target}.exe")
    set(TRAMORA_RC_DESCRIPTION "${description}")
    set(TRAMORA_RC_MANIFEST "${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest")
    set(rc "${PROJECT_BINARY_DIR}/windows-resources/${target}.rc")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in" "${rc}" @ONLY)
    set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${TRAMORA_RC_MANIFEST}")
    target_sources(${target} PRIVATE "${rc}")
endfunction()
