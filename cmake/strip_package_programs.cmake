# Run by cpack on the staged files before they are packed: takes the compiler's .comment
# and .note sections out of the programs, as Debian's own packages have them.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file ${staged})
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")  # ELF
        execute_process(
            COMMAND "${CPACK_SELVANO_STRIP}" --remove-section=.comment --remove-section=.note
                    --strip-unneeded "${file}"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "cannot strip ${file}")
        endif()
    endif()
endforeach()
