# Creates the seed database (with the sample table) and the empty template
# with the embedded engine, each first under a temporary name so a failed
# run leaves no half-built file behind.
set(ENV{FIREBIRD} ${FB_DIR})
set(ENV{FIREBIRD_LOCK} ${WORK}/lock)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/lock)
get_filename_component(seed_dir ${SEED} DIRECTORY)
file(MAKE_DIRECTORY ${seed_dir})

function(make_db target with_sample)
  set(db ${WORK}/new.fdb)
  file(REMOVE ${db})
  set(sql "SET SQL DIALECT 3;\nCREATE DATABASE '${db}' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252;\n")
  if(with_sample)
    file(READ ${SAMPLE_SQL} sample)
    string(APPEND sql "${sample}")
  endif()
  file(WRITE ${WORK}/script.sql "${sql}")
  execute_process(COMMAND ${ISQL} -q -b -ch UTF8 -u SYSDBA -i ${WORK}/script.sql
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${db})
    message(FATAL_ERROR "isql-fb failed (${rc}) building ${target}:\n${out}\n${err}")
  endif()
  file(RENAME ${db} ${target})
endfunction()

make_db(${SEED} TRUE)
make_db(${EMPTY} FALSE)
file(REMOVE_RECURSE ${WORK})
