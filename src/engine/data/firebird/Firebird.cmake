# The embedded database engine's folder beside the programs and the two
# databases the build produces:
#   bin/firebird/         configuration the programs point FIREBIRD at
#   bin/fti/local.gdb     seed database (sample table) copied on first run
#   bin/local.bakempty    empty database the database manager copies
#
# Firebird reads its configuration and messages from the folder named by
# FIREBIRD, and loads the character-set module from that folder's "intl"
# sub-folder; the engine plugin comes from the system's fixed plugin folder.

set(_fb_root_hints /usr/lib/x86_64-linux-gnu/firebird/3.0 /usr/lib/firebird/3.0 /usr/lib64/firebird/3.0)
find_file(RAVUNA_FB_ENGINE libEngine12.so PATHS ${_fb_root_hints} PATH_SUFFIXES plugins NO_DEFAULT_PATH)
find_file(RAVUNA_FB_PLUGINS_CONF plugins.conf PATHS ${_fb_root_hints} /etc/firebird/3.0 NO_DEFAULT_PATH)
find_file(RAVUNA_FB_MSG firebird.msg PATHS ${_fb_root_hints} NO_DEFAULT_PATH)
find_file(RAVUNA_FB_INTL libfbintl.so PATHS ${_fb_root_hints} PATH_SUFFIXES intl NO_DEFAULT_PATH)
find_file(RAVUNA_FB_INTL_CONF fbintl.conf PATHS ${_fb_root_hints} PATH_SUFFIXES intl NO_DEFAULT_PATH)
find_program(RAVUNA_ISQL_FB isql-fb)
foreach(v RAVUNA_FB_ENGINE RAVUNA_FB_PLUGINS_CONF RAVUNA_FB_MSG RAVUNA_FB_INTL RAVUNA_FB_INTL_CONF RAVUNA_ISQL_FB)
  if(NOT ${v})
    message(FATAL_ERROR "${v} not found: install firebird3.0-server-core and firebird3.0-utils (scripts/install-deps)")
  endif()
endforeach()

set(_fb_src ${CMAKE_CURRENT_LIST_DIR})
set(_bin ${CMAKE_BINARY_DIR}/bin)
set(_fb_dir ${_bin}/firebird)
set(_fb_files
  ${_fb_dir}/firebird.conf ${_fb_dir}/plugins.conf ${_fb_dir}/firebird.msg
  ${_fb_dir}/intl/libfbintl.so ${_fb_dir}/intl/fbintl.conf)

# The character-set module must be a real copy: the engine refuses it when
# it is reached through a symbolic link.
add_custom_command(OUTPUT ${_fb_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_fb_dir}/intl
  COMMAND ${CMAKE_COMMAND} -E copy ${_fb_src}/firebird.conf ${_fb_dir}/firebird.conf
  COMMAND ${CMAKE_COMMAND} -E copy ${RAVUNA_FB_PLUGINS_CONF} ${_fb_dir}/plugins.conf
  COMMAND ${CMAKE_COMMAND} -E copy ${RAVUNA_FB_MSG} ${_fb_dir}/firebird.msg
  COMMAND ${CMAKE_COMMAND} -E copy ${RAVUNA_FB_INTL} ${_fb_dir}/intl/libfbintl.so
  COMMAND ${CMAKE_COMMAND} -E copy ${RAVUNA_FB_INTL_CONF} ${_fb_dir}/intl/fbintl.conf
  DEPENDS ${_fb_src}/firebird.conf
  COMMENT "Embedded database engine folder"
  VERBATIM)

add_custom_command(OUTPUT ${_bin}/fti/local.gdb ${_bin}/local.bakempty
  COMMAND ${CMAKE_COMMAND}
    -DISQL=${RAVUNA_ISQL_FB} -DFB_DIR=${_fb_dir} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fbseed
    -DSAMPLE_SQL=${_fb_src}/sample.sql
    -DSEED=${_bin}/fti/local.gdb -DEMPTY=${_bin}/local.bakempty
    -P ${_fb_src}/MakeSeed.cmake
  DEPENDS ${_fb_files} ${_fb_src}/sample.sql ${_fb_src}/MakeSeed.cmake
  COMMENT "Seed databases local.gdb and local.bakempty"
  VERBATIM)

add_custom_target(ravuna_firebird_files ALL
  DEPENDS ${_fb_files} ${_bin}/fti/local.gdb ${_bin}/local.bakempty)
