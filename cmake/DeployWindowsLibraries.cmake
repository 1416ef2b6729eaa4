# Install step of the Windows package: copies the sysroot's DLLs and Qt plugin folders the
# programs need into the installed folder. The sysroot's deploy helper follows the programs'
# imports; it also copies each program, which the install has already put there stripped.
# In: deploy_tool, deploy_stage (a scratch folder), deploy_programs (the built executables).
file(REMOVE_RECURSE "${deploy_stage}")
foreach(program IN LISTS deploy_programs)
    execute_process(COMMAND "${deploy_tool}" "${program}" "${deploy_stage}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(program_name "${program}" NAME)
    file(REMOVE "${deploy_stage}/${program_name}")
endforeach()
file(COPY "${deploy_stage}/" DESTINATION "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(REMOVE_RECURSE "${deploy_stage}")
