# Puts a file of the sample level beside vantle, where the program reads it when it is given no
# directory, unless that copy was changed since the build last put it there: a save with --edit,
# or an edit by hand, is kept and never overwritten. The build then says so at every build
# until the copy is deleted (the next build copies the sample again) or is the sample again.
# STAMP keeps the bytes the build last copied, to tell an edit of the copy from an old copy.
#   cmake -DSAMPLE=levels/room/map.txt -DCOPY=build/map.txt -DSTAMP=... -P CopySample.cmake
foreach(variable SAMPLE COPY STAMP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "CopySample.cmake needs -D${variable}=...")
  endif()
endforeach()

if(EXISTS "${COPY}")
  file(SHA256 "${COPY}" copy_hash)
  file(SHA256 "${SAMPLE}" sample_hash)
  set(copied_hash "none")
  if(EXISTS "${STAMP}")
    file(SHA256 "${STAMP}" copied_hash)
  endif()
  if(NOT copy_hash STREQUAL copied_hash AND NOT copy_hash STREQUAL sample_hash)
    message(NOTICE
      "vantle: ${COPY} is kept as it is: it was changed since the build copied it from ${SAMPLE}\n"
      "vantle: (saved with --edit, or edited by hand); to take the sample's again, delete it")
    return()
  endif()
endif()

get_filename_component(stamp_directory "${STAMP}" DIRECTORY)
file(MAKE_DIRECTORY "${stamp_directory}")
file(COPY_FILE "${SAMPLE}" "${COPY}")
file(COPY_FILE "${SAMPLE}" "${STAMP}")
