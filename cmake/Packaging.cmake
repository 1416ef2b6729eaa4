# A portable archive of the application's folder for Debian 12 ("cmake --build <dir> --target
# package"). The application lives in one folder that the office user owns: its workspace
# is made beside the executable and an update swaps the program inside that folder, so
# everything installs flat into the archive's top folder.
install(TARGETS tramora tramora-check RUNTIME DESTINATION .)
install(FILES
    ${PROJECT_SOURCE_DIR}/packaging/tramora.desktop
    ${PROJECT_SOURCE_DIR}/packaging/INSTALAR.txt
    DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/logo.svg DESTINATION . RENAME tramora.svg)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME tramora)
set(CPACK_PACKAGE_VENDOR "Tramora")
set(CPACK_PACKAGE_FILE_NAME "tramora-${PROJECT_VERSION}-debian12-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
