# Installing the program (cmake --install) and packaging it as a .deb
# (cpack, or `make package`), and the tests of that package.
#
# An installed copy is laid out by GNUInstallDirs under a settable prefix:
# the two executables in bin, the example site as read-only data in
# share/brindlemark/examples, and what a desktop needs to offer the program:
# a menu entry, an icon, AppStream metainfo and a file type for project
# files. The program recognises an installed copy by that example site and
# then keeps its working folders in the user's data folder.
include(GNUInstallDirs)

set(BRINDLEMARK_APP_ID org.brindlemark.Brindlemark)
set(BRINDLEMARK_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/brindlemark)
set(BRINDLEMARK_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brindlemark)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

# The program looks for its example site along this path from its own
# folder ("../share" for the usual layout); a prefix given to
# cmake --install moves both ends together.
file(RELATIVE_PATH data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR})
target_compile_definitions(brindlemark_core PRIVATE
  BRINDLEMARK_DATADIR_FROM_BINDIR="${data_from_bin}")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS brindlemark brindlemark-build RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ArticleTemplates
                  ${PROJECT_SOURCE_DIR}/examples/IndexTemplates
                  ${PROJECT_SOURCE_DIR}/examples/Input
        DESTINATION ${BRINDLEMARK_DATA_DESTINATION}/examples)

install(FILES ${packaging}/${BRINDLEMARK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${BRINDLEMARK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/${BRINDLEMARK_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${BRINDLEMARK_APP_ID}.xml)
install(FILES ${packaging}/icons/${BRINDLEMARK_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The PNGs are rendered from the SVG once (packaging/make-icons) and kept
# in the repository, so building needs no SVG renderer.
foreach(size 16 32 48 64 128 256)
  install(FILES ${packaging}/icons/${size}x${size}/${BRINDLEMARK_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the change log name the version and the install
# folders, and are installed compressed, as Debian asks.
set(CPACK_PACKAGE_CONTACT "The Brindlemark developers <brindlemark@example.org>")
set(generated ${CMAKE_BINARY_DIR}/packaging)
# The manual pages' OPTIONS sections are written from the programs' --help
# text (src/workspace/program_help.cc), so the two cannot drift apart.
foreach(program brindlemark brindlemark-build)
  configure_file(${packaging}/${program}.1.in ${generated}/${program}.1.template @ONLY)
  add_custom_command(OUTPUT ${generated}/${program}.1
    COMMAND brindlemark-man-page ${program} ${generated}/${program}.1.template
            ${generated}/${program}.1
    DEPENDS brindlemark-man-page ${generated}/${program}.1.template
    VERBATIM)
endforeach()
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
foreach(file brindlemark.1 brindlemark-build.1 changelog)
  add_custom_command(OUTPUT ${generated}/${file}.gz
    COMMAND gzip -9 -n -c ${generated}/${file} > ${generated}/${file}.gz
    DEPENDS ${generated}/${file}
    VERBATIM)
endforeach()
add_custom_target(brindlemark_compressed_docs ALL
  DEPENDS ${generated}/brindlemark.1.gz ${generated}/brindlemark-build.1.gz
          ${generated}/changelog.gz)
install(FILES ${generated}/brindlemark.1.gz ${generated}/brindlemark-build.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz ${packaging}/copyright
        DESTINATION ${BRINDLEMARK_DOC_DESTINATION})

# `make package`: one .deb whose dependencies come from the libraries the
# executables link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindlemark)
set(CPACK_PACKAGE_VENDOR "The Brindlemark developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "static web site builder for plain-text articles")
# The long description, in lines that Debian's tools show as they stand.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Brindlemark writes one web page per plain-text article and an index page"
  "that links them all, optionally with a short snippet of each. The pages"
  "take their look from HTML templates with placeholders for the title, the"
  "text, the home page and the background colour; the program creates, edits"
  "and deletes them, with a menu that inserts the placeholders."
  "."
  "Every setting of a site is kept in a project file (*.bkx), and"
  "brindlemark-build rebuilds a site from such a file without windows.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The tests build the package from this build folder, unpack it and check
# it as a user's machine and Debian's tools would, without installing it.
if(BRINDLEMARK_TESTS)
  set(check ${packaging}/check-package)
  set(work ${CMAKE_BINARY_DIR}/package-check)
  add_test(NAME package.build
           COMMAND sh ${check} build ${work} ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
  set_tests_properties(package.build PROPERTIES FIXTURES_SETUP package)
  add_test(NAME package.files
           COMMAND sh ${check} files ${work} ${PROJECT_SOURCE_DIR}/examples
                   ${packaging}/expected-files.txt)
  add_test(NAME package.desktop_entry COMMAND sh ${check} desktop ${work})
  add_test(NAME package.metainfo COMMAND sh ${check} metainfo ${work})
  add_test(NAME package.lintian COMMAND sh ${check} lintian ${work})
  add_test(NAME package.runs COMMAND sh ${check} runs ${work} ${PROJECT_VERSION})
  set_tests_properties(package.files package.desktop_entry package.metainfo package.lintian
                       package.runs PROPERTIES FIXTURES_REQUIRED package)
  # Building the package and lintian are the slowest: a high cost makes
  # ctest start them first, beside the other tests rather than after them.
  set_tests_properties(package.build PROPERTIES COST 1000)
  set_tests_properties(package.lintian PROPERTIES COST 900)
endif()
