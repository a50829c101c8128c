# cmake -DFROM=<folder> -DSTAMPS=<folder> -P test_code_stamps.cmake
#
# Run by a build whose test programs load the test code of another
# (korva_test_code_from), once that code is up to date: touches
# STAMPS/<library>.stamp for each library of FROM newer than its stamp. A
# program links again after its stamp, so it is newer than its test code
# unless that code was compiled since by the other build alone.
file(GLOB libraries ${FROM}/*.so)
foreach(library IN LISTS libraries)
  get_filename_component(name ${library} NAME)
  set(stamp ${STAMPS}/${name}.stamp)
  if(NOT EXISTS ${stamp} OR ${library} IS_NEWER_THAN ${stamp})
    file(TOUCH ${stamp})
  endif()
endforeach()
