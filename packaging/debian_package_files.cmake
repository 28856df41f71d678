# Run by CPack after it has installed each component into its staging folder and before it
# packs them: adds what Debian's policy asks of every package and what `cmake --install`
# has no use for. For each package:
#   usr/share/doc/PACKAGE/copyright     the machine-readable copyright file;
#   usr/share/doc/PACKAGE/changelog.gz  the change log (a native package's name for it);
#   usr/share/man/*/*.N.gz              manual pages compressed with `gzip -9n`;
#   usr/share/zsh/vendor-completions/   zsh completions, where Debian's zsh looks for those
#                                       of packages (site-functions is the local admin's);
#   usr/share/lintian/overrides/PACKAGE the package's lintian overrides, where it has any
#                                       (packaging/debian/PACKAGE.lintian-overrides);
# and the programs (already stripped by CPack) lose the compiler's .comment and .note
# sections as well, as Debian's own packaging tools strip them.

find_program(gzip gzip REQUIRED)
find_program(strip strip REQUIRED)

# gzip -9n: best compression, no name or time stamp, so the same input packs the same.
function(compress file)
  execute_process(COMMAND ${gzip} -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endfunction()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  if(NOT IS_DIRECTORY ${root})
    message(FATAL_ERROR "no staging folder ${root} for package ${package}")
  endif()

  set(doc ${root}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY_FILE ${CPACK_TESSALY_DEBIAN_DIR}/copyright ${doc}/copyright)
  file(COPY_FILE ${CPACK_TESSALY_DEBIAN_DIR}/changelog ${doc}/changelog)
  compress(${doc}/changelog)

  file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}/bin/* ${root}/lib/*)
  foreach(candidate IN LISTS files)
    if(IS_SYMLINK ${candidate})
      continue()
    endif()
    file(READ ${candidate} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      execute_process(COMMAND ${strip} --remove-section=.comment --remove-section=.note
                              ${candidate} RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "strip ${candidate} failed: ${status}")
      endif()
    endif()
  endforeach()

  set(overrides ${CPACK_TESSALY_DEBIAN_DIR}/${package}.lintian-overrides)
  if(EXISTS ${overrides})
    file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
    file(COPY_FILE ${overrides} ${root}/share/lintian/overrides/${package})
  endif()

  set(zsh_site ${root}/share/zsh/site-functions)
  if(IS_DIRECTORY ${zsh_site})
    file(RENAME ${zsh_site} ${root}/share/zsh/vendor-completions)
  endif()

  file(GLOB pages LIST_DIRECTORIES false ${root}/share/man/man*/*)
  foreach(page IN LISTS pages)
    if(NOT page MATCHES "\\.gz$")
      compress(${page})
    endif()
  endforeach()
endforeach()
