# Run by CPack once it has built the Debian package: adds the Built-Using field, which CPack
# does not write, after Depends, and builds the package again from its unpacked tree.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${tree}/DEBIAN/control control)
  string(REGEX REPLACE "(\nDepends: [^\n]*\n)" "\\1Built-Using: ${CPACK_QUORVEX_BUILT_USING}\n"
    control "${control}")
  if(NOT control MATCHES "\nBuilt-Using: ")
    message(FATAL_ERROR "${deb} has no Depends field to put Built-Using after")
  endif()
  file(WRITE ${tree}/DEBIAN/control "${control}")
  execute_process(COMMAND dpkg-deb --root-owner-group -Z${CPACK_DEBIAN_COMPRESSION_TYPE}
      --build ${tree} ${deb}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
