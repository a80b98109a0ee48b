# Builds the web interface and compiles it into the program as the embedded asset table.
#
#   include(EmbedWebAssets)
#   quillbee_embed_web_assets(QUILLBEE_WEB_ASSETS_SOURCE)
#   target_sources(quillbee_core PRIVATE ${QUILLBEE_WEB_ASSETS_SOURCE})
#
# The chain, each step only when its inputs changed:
#   1. `npm ci` in web/ when node_modules is missing or package-lock.json changed;
#   2. `npm run build` when a web source, page or config file changed (into the build folder, so
#      several build folders never share one output);
#   3. tools/embed_assets.mjs turns the built files into ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp,
#      rewriting it only when its content changed.
# With QUILLBEE_SKIP_WEB_BUILD the table holds one stand-in page instead and npm is never run (for fast
# native-only builds such as the sanitizer ones).
#
# The same file also runs as a script (cmake -P) for the install check of step 1.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: -DWEB_DIR=… -DNPM=… -DSTAMP=…
  # node_modules remembers which lockfile it was installed from, so build folders share one install
  # and a new build folder does not reinstall under another one's feet.
  file(SHA256 "${WEB_DIR}/package-lock.json" lock_hash)
  set(marker "${WEB_DIR}/node_modules/.quillbee-installed-lock")
  set(installed_hash "")
  if(EXISTS "${marker}")
    file(READ "${marker}" installed_hash)
  endif()
  if(NOT installed_hash STREQUAL lock_hash)
    message(STATUS "Installing the web interface's packages (npm ci)")
    execute_process(COMMAND "${NPM}" ci WORKING_DIRECTORY "${WEB_DIR}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "npm ci failed in ${WEB_DIR} (${result})")
    endif()
    file(WRITE "${marker}" "${lock_hash}")
  endif()
  # This build folder's stamp changes only with the lockfile, so the web build reruns only then.
  set(stamped_hash "")
  if(EXISTS "${STAMP}")
    file(READ "${STAMP}" stamped_hash)
  endif()
  if(NOT stamped_hash STREQUAL lock_hash)
    file(WRITE "${STAMP}" "${lock_hash}")
  endif()
  return()
endif()

include_guard(GLOBAL)

option(QUILLBEE_SKIP_WEB_BUILD "Embed a one-page stand-in instead of building the web interface" OFF)

set(_QUILLBEE_EMBED_MODULE "${CMAKE_CURRENT_LIST_FILE}")
get_filename_component(_QUILLBEE_NATIVE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
get_filename_component(_QUILLBEE_WEB_DIR "${_QUILLBEE_NATIVE_DIR}/../web" ABSOLUTE)

function(quillbee_embed_web_assets TARGET_VAR)
  find_program(QUILLBEE_NODE node REQUIRED)
  set(tool "${_QUILLBEE_NATIVE_DIR}/tools/embed_assets.mjs")
  set(generated "${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp")
  set(work "${CMAKE_BINARY_DIR}/web")
  set(embed_stamp "${work}/embed.stamp")
  file(MAKE_DIRECTORY "${work}")

  if(QUILLBEE_SKIP_WEB_BUILD)
    set(embed_from --placeholder)
    set(embed_depends "${tool}")
    set(embed_comment "Embedding a stand-in page instead of the web interface")
  else()
    find_program(QUILLBEE_NPM npm REQUIRED)
    # npm and the tools it starts run on the node found above (scripts/node-env.sh may have chosen
    # one newer than the system's), whatever PATH a later build runs with.
    get_filename_component(node_dir "${QUILLBEE_NODE}" DIRECTORY)
    set(with_node "${CMAKE_COMMAND}" -E env --modify "PATH=path_list_prepend:${node_dir}")
    set(web "${_QUILLBEE_WEB_DIR}")
    set(dist "${work}/dist")
    set(install_stamp "${work}/npm-ci.stamp")

    # Always runs; installs only when node_modules is missing or was installed from another lockfile.
    add_custom_target(quillbee_web_install
      COMMAND ${with_node} "${CMAKE_COMMAND}" -DWEB_DIR=${web} -DNPM=${QUILLBEE_NPM} -DSTAMP=${install_stamp}
              -P "${_QUILLBEE_EMBED_MODULE}"
      BYPRODUCTS "${install_stamp}"
      COMMENT "Checking the web interface's packages"
      VERBATIM)

    file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS "${web}/src/*" "${web}/public/*" "${web}/vite/*")
    file(GLOB web_files CONFIGURE_DEPENDS
      "${web}/*.html" "${web}/package.json" "${web}/package-lock.json" "${web}/tsconfig*.json"
      "${web}/vite.config.*" "${web}/.env" "${web}/.env.*")

    # vite empties the folder and writes every file again, so the page marks a finished build.
    add_custom_command(
      OUTPUT "${dist}/app.html"
      COMMAND ${with_node} "${QUILLBEE_NPM}" run build -- --outDir "${dist}" --emptyOutDir
      DEPENDS ${web_sources} ${web_files} "${install_stamp}" quillbee_web_install
      WORKING_DIRECTORY "${web}"
      COMMENT "Building the web interface"
      VERBATIM)

    set(embed_from "${dist}")
    set(embed_depends "${tool}" "${dist}/app.html")
    set(embed_comment "Embedding the web interface")
  endif()

  # The stamp is touched on every run; the source only when its content changed, so with Ninja an
  # identical interface costs no recompile of the table (Make recompiles it once).
  add_custom_command(
    OUTPUT "${embed_stamp}" "${generated}"
    COMMAND "${QUILLBEE_NODE}" "${tool}" ${embed_from} "${generated}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${embed_stamp}"
    DEPENDS ${embed_depends}
    COMMENT "${embed_comment}"
    VERBATIM)

  set_source_files_properties("${generated}" PROPERTIES
    GENERATED TRUE
    INCLUDE_DIRECTORIES "${_QUILLBEE_NATIVE_DIR}/src")
  set(${TARGET_VAR} "${generated}" PARENT_SCOPE)
endfunction()
