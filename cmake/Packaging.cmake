# A portable archive of the application's folder ("cmake --build <dir> --target package"): a
# TGZ for Debian 12, a ZIP for Windows. The application lives in one folder that the office
# user owns: its workspace is made beside the executable and an update swaps the program inside
# that folder, so everything installs flat into the archive's top folder.
install(TARGETS tramora tramora-check RUNTIME DESTINATION .)

if(WIN32)
    # Windows has no package manager to bring the libraries: the DLLs the programs import, Qt's
    # plugins (platforms, style, TLS, image formats) and Qt's Portuguese texts travel along.
    # Qt finds its plugins beside the program and its translations in translations/ there.
    find_file(TRAMORA_QTBASE_PT_BR qtbase_pt_BR.qm
        PATHS "${TRAMORA_WINDOWS_SYSROOT}/translations" /usr/share/qt6/translations
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT TRAMORA_QTBASE_PT_BR)
        message(FATAL_ERROR "qtbase_pt_BR.qm not found (Debian: qt6-translations-l10n)")
    endif()
    install(FILES ${TRAMORA_QTBASE_PT_BR} DESTINATION translations)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/INSTALAR.txt DESTINATION .)
    install(CODE "
        set(deploy_tool \"${TRAMORA_WINDOWS_SYSROOT}/share/win-sysroot/deploy.sh\")
        set(deploy_stage \"${PROJECT_BINARY_DIR}/windows-deploy\")
        set(deploy_programs \"$<TARGET_FILE:tramora>;$<TARGET_FILE:tramora-check>\")
        include(\"${PROJECT_SOURCE_DIR}/cmake/DeployWindowsLibraries.cmake\")")

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "tramora-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}")
else()
    install(FILES
        ${PROJECT_SOURCE_DIR}/packaging/tramora.desktop
        ${PROJECT_SOURCE_DIR}/packaging/INSTALAR.txt
        DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/logo.svg DESTINATION . RENAME tramora.svg)

    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME "tramora-${PROJECT_VERSION}-debian12-${CMAKE_SYSTEM_PROCESSOR}")
endif()

set(CPACK_PACKAGE_NAME tramora)
set(CPACK_PACKAGE_VENDOR "Tramora")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
