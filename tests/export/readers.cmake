# The files VELK writes, read back by the programs users feed them to: velk-batch writes them
# once (a CTest fixture), then R (ape, adegenet), DendroPy and MrBayes read them and check what
# they read. A reader that is not installed skips its test with a message (exit code 77).
set(VELK_READBACK ${CMAKE_CURRENT_SOURCE_DIR}/readback)
set(VELK_READBACK_DIR ${CMAKE_CURRENT_BINARY_DIR}/readback)

add_test(NAME export_readback_write
         COMMAND sh ${VELK_READBACK}/write_files.sh $<TARGET_FILE:velk-batch>
                 ${VELK_FIXTURES}/export/pops.txt ${VELK_READBACK_DIR})
set_tests_properties(export_readback_write PROPERTIES FIXTURES_SETUP export_readback)

# Debian's python3-dendropy lives beside Debian's own Python, which a user's PATH may hide.
find_program(VELK_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VELK_DEBIAN_PYTHON3)
  find_program(VELK_DEBIAN_PYTHON3 python3)
endif()
find_program(VELK_RSCRIPT Rscript)

function(velk_readback_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED export_readback SKIP_RETURN_CODE 77
                                          TIMEOUT 300)
endfunction()

if(VELK_RSCRIPT)
  velk_readback_test(export_readback_r ${VELK_RSCRIPT} ${VELK_READBACK}/read_back.R
                     ${VELK_READBACK_DIR})
else()
  velk_readback_test(export_readback_r sh -c
                     "echo 'SKIPPED: R is not installed - scripts/install-deps installs r-cran-ape and r-cran-adegenet'; exit 77")
endif()
if(VELK_DEBIAN_PYTHON3)
  velk_readback_test(export_readback_dendropy ${VELK_DEBIAN_PYTHON3}
                     ${VELK_READBACK}/read_back.py ${VELK_READBACK_DIR})
else()
  velk_readback_test(export_readback_dendropy sh -c
                     "echo 'SKIPPED: Python 3 is not installed - scripts/install-deps installs python3-dendropy'; exit 77")
endif()
velk_readback_test(export_readback_mrbayes sh ${VELK_READBACK}/read_back_mrbayes.sh
                   ${VELK_READBACK_DIR})

# Names that the formats' own syntax could take apart: each export either reads back as written
# or was refused with a message (write_hostile.py holds the table).
if(VELK_DEBIAN_PYTHON3)
  add_test(NAME export_hostile_write
           COMMAND ${VELK_DEBIAN_PYTHON3} ${VELK_READBACK}/write_hostile.py
                   $<TARGET_FILE:velk-batch> ${CMAKE_CURRENT_BINARY_DIR}/hostile)
  set_tests_properties(export_hostile_write PROPERTIES FIXTURES_SETUP export_hostile)
  add_test(NAME export_hostile_dendropy
           COMMAND ${VELK_DEBIAN_PYTHON3} ${VELK_READBACK}/read_hostile.py
                   ${CMAKE_CURRENT_BINARY_DIR}/hostile)
  set_tests_properties(export_hostile_dendropy PROPERTIES FIXTURES_REQUIRED export_hostile
                                                          SKIP_RETURN_CODE 77)
  if(VELK_RSCRIPT)
    add_test(NAME export_hostile_adegenet
             COMMAND ${VELK_RSCRIPT} ${VELK_READBACK}/read_hostile.R
                     ${CMAKE_CURRENT_BINARY_DIR}/hostile)
    set_tests_properties(export_hostile_adegenet PROPERTIES FIXTURES_REQUIRED export_hostile
                                                            SKIP_RETURN_CODE 77 TIMEOUT 300)
  endif()
endif()
