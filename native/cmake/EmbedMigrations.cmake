# The migration scripts are plain files shared with the web edition; the program
# carries them as text so that it never depends on files beside the binary.
function(quillbee_embed_migrations OUT_VAR)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/migrations)
  set(names 0001_init 0002_focus 0003_google 0004_fsrs 0005_google_calendars)
  set(out ${CMAKE_BINARY_DIR}/generated/migrations_embedded.cpp)
  set(inputs "")
  foreach(n IN LISTS names)
    list(APPEND inputs ${dir}/${n}.sql)
  endforeach()
  string(REPLACE ";" "," names_arg "${names}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DDIR=${dir} -DNAMES=${names_arg}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteMigrations.cmake
    DEPENDS ${inputs} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteMigrations.cmake
    COMMENT "Embedding migration scripts")
  set(${OUT_VAR} ${out} PARENT_SCOPE)
endfunction()
