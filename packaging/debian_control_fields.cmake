# Run by CPack after it has packed the Debian packages: adds the control fields that this
# CMake's DEB generator cannot write. Each package named in CPACK_TESSALY_EXTRA_FIELDS_<NAME>
# (its package name upper-cased, "-" as "_") is unpacked with dpkg-deb, given the fields
# ("Field: value", one list item each) and packed again, owned by root as CPack packs it.

find_program(dpkg_deb dpkg-deb REQUIRED)

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${dpkg_deb} --field ${deb} Package OUTPUT_VARIABLE package
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot read ${deb}")
  endif()
  string(TOUPPER "${package}" key)
  string(REPLACE "-" "_" key "${key}")
  set(fields "${CPACK_TESSALY_EXTRA_FIELDS_${key}}")
  if(NOT fields)
    continue()
  endif()

  set(unpacked "${deb}.unpacked")
  file(REMOVE_RECURSE "${unpacked}")
  execute_process(COMMAND ${dpkg_deb} --raw-extract ${deb} ${unpacked} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot unpack ${deb}")
  endif()
  file(READ "${unpacked}/DEBIAN/control" control)
  # The paragraph must stay one: no blank line before the new fields.
  string(STRIP "${control}" control)
  string(APPEND control "\n")
  foreach(field IN LISTS fields)
    string(APPEND control "${field}\n")
  endforeach()
  file(WRITE "${unpacked}/DEBIAN/control" "${control}")
  execute_process(COMMAND ${dpkg_deb} --root-owner-group -Zxz --build ${unpacked} ${deb}
                  OUTPUT_QUIET RESULT_VARIABLE status ERROR_VARIABLE errors)
  file(REMOVE_RECURSE "${unpacked}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb cannot pack ${deb} again: ${errors}")
  endif()
endforeach()
