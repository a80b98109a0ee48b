# The migration scripts are plain files shared with the web edition; the program
# carries them as text so that it never depends on files beside the binary.
# The folder is the one list of them: NNNN_name.sql is migration NNNN, named
# `name`, and the numbers run 1, 2, 3, … without a gap.
function(quillbee_embed_migrations OUT_VAR)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/migrations)
  file(GLOB inputs CONFIGURE_DEPENDS ${dir}/*.sql)
  list(SORT inputs)
  set(files "")
  set(expected 1)
  foreach(path IN LISTS inputs)
    get_filename_component(file ${path} NAME_WE)
    if(NOT file MATCHES "^([0-9][0-9][0-9][0-9])_([a-z0-9_]+)$")
      message(FATAL_ERROR "Migration ${file}.sql is not named NNNN_name.sql")
    endif()
    math(EXPR version "${CMAKE_MATCH_1}")
    if(NOT version EQUAL expected)
      message(FATAL_ERROR "Migration ${file}.sql should be number ${expected}")
    endif()
    list(APPEND files ${file})
    math(EXPR expected "${expected} + 1")
  endforeach()
  list(LENGTH files count)
  if(count EQUAL 0)
    message(FATAL_ERROR "No migration scripts in ${dir}")
  endif()

  # The count is known when configuring, so the schema version is a constant.
  set(gen ${CMAKE_BINARY_DIR}/generated)
  file(CONFIGURE OUTPUT ${gen}/migrations_embedded.h CONTENT
"// Generated from native/migrations; do not edit.
#pragma once
#include <array>
#include <string_view>
namespace quillbee::embedded {
inline constexpr int kMigrationCount = ${count};
extern const std::array<std::string_view, ${count}> migration_files;
extern const std::array<std::string_view, ${count}> migration_scripts;
}
")

  set(out ${gen}/migrations_embedded.cpp)
  string(REPLACE ";" "," names_arg "${files}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DDIR=${dir} -DNAMES=${names_arg}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteMigrations.cmake
    DEPENDS ${inputs} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteMigrations.cmake
    COMMENT "Embedding migration scripts")
  set(${OUT_VAR} ${out} PARENT_SCOPE)
endfunction()
