# SPDX-License-Identifier: MIT
# Installing the game as a desktop application, and its Debian package.
#
# Layout under the prefix P (component "pelorin"), with GNUInstallDirs'
# folders (share, share/man, share/doc/pelorin by default):
#   P/lib/pelorin/pelorin, 作品について.txt, installed.mark   the program folder
#   P/games/pelorin -> ../lib/pelorin/pelorin              where Debian keeps games
#   P/share/applications/<id>.desktop
#   P/share/icons/hicolor/<n>x<n>/apps/<id>.png            n = 16 ... 256
#   P/share/icons/hicolor/scalable/apps/<id>.svg
#   P/share/metainfo/<id>.metainfo.xml
#   P/share/man/man6/pelorin.6.gz                          the manual page
#   P/share/doc/pelorin/copyright                          the licence
# and, in the Debian package only, P/share/doc/pelorin/changelog.Debian.gz
# and P/share/lintian/overrides/pelorin.
# The question texts written for the game (component "texts", the package
# pelorin-texts):
#   P/share/pelorin/texts/*.txt                            every assets/texts/*.txt
#   P/share/doc/pelorin-texts/copyright                    their licence
# and, in the package only, its changelog and lintian's overrides as above.
# The help document stays beside the executable, where the Help menu opens
# it, and the mark tells the game it is an installed copy, so the record
# goes to each player's data folder and never into P/lib/pelorin.
# The program folder is a folder of its own under lib, not GNUInstallDirs'
# LIBDIR: that is a multiarch folder of shared libraries on Debian.

include(GNUInstallDirs)
set(PELORIN_APP_ID "org.example.Pelorin")
set(PELORIN_PROGRAM_FOLDER "lib/pelorin" CACHE STRING
    "The program folder, relative to the prefix: the game and its help document")
set(PELORIN_GAMES_DIR "games" CACHE STRING
    "Where the command that starts the game goes, relative to the prefix")
set(PELORIN_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(PELORIN_PACKAGING_BINARY_DIR "${PROJECT_BINARY_DIR}/packaging")

install(TARGETS pelorin RUNTIME DESTINATION ${PELORIN_PROGRAM_FOLDER} COMPONENT pelorin)
install(FILES "${PROJECT_SOURCE_DIR}/assets/作品について.txt"
              "${PELORIN_PACKAGING_DIR}/installed.mark"
        DESTINATION ${PELORIN_PROGRAM_FOLDER} COMPONENT pelorin)

# The command is a link, made in the build folder and installed as a link:
# relative, so it holds under any prefix and inside the package. The game
# resolves it to find its program folder.
file(RELATIVE_PATH PELORIN_GAMES_TO_PROGRAM "/prefix/${PELORIN_GAMES_DIR}"
     "/prefix/${PELORIN_PROGRAM_FOLDER}/pelorin")
file(MAKE_DIRECTORY "${PELORIN_PACKAGING_BINARY_DIR}/games")
file(CREATE_LINK "${PELORIN_GAMES_TO_PROGRAM}" "${PELORIN_PACKAGING_BINARY_DIR}/games/pelorin" SYMBOLIC)
install(FILES "${PELORIN_PACKAGING_BINARY_DIR}/games/pelorin" DESTINATION ${PELORIN_GAMES_DIR}
        COMPONENT pelorin)

install(FILES "${PELORIN_PACKAGING_DIR}/${PELORIN_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT pelorin)
# Every size the icon theme's menus and panels ask for (48 px is the least a
# theme must have), and the scalable drawing for any other.
foreach(size 16 22 24 32 48 64 128 256)
  set(picture "${PROJECT_SOURCE_DIR}/assets/pelorin-${size}.png")
  if(size EQUAL 32)
    set(picture "${PROJECT_SOURCE_DIR}/assets/pelorin.png")  # also the window icon
  endif()
  install(FILES "${picture}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${PELORIN_APP_ID}.png COMPONENT pelorin)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/assets/pelorin.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PELORIN_APP_ID}.svg COMPONENT pelorin)
configure_file("${PELORIN_PACKAGING_DIR}/${PELORIN_APP_ID}.metainfo.xml.in"
               "${PELORIN_PACKAGING_BINARY_DIR}/${PELORIN_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${PELORIN_PACKAGING_BINARY_DIR}/${PELORIN_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT pelorin)
# The MIT licence asks for its notice in every copy; Debian keeps it here.
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright
        COMPONENT pelorin)

# The manual page and the package's changelog, compressed as Debian wants
# them (gzip -9, without a name or time stamp, so the bytes never change).
# Made with the game, so that `make install` and `make package` find them.
set(PELORIN_DEBIAN_VERSION "${PROJECT_VERSION}-1")
configure_file("${PELORIN_PACKAGING_DIR}/pelorin.6.in" "${PELORIN_PACKAGING_BINARY_DIR}/pelorin.6" @ONLY)
configure_file("${PELORIN_PACKAGING_DIR}/changelog.Debian.in"
               "${PELORIN_PACKAGING_BINARY_DIR}/changelog.Debian" @ONLY)
configure_file("${PELORIN_PACKAGING_DIR}/texts.changelog.Debian.in"
               "${PELORIN_PACKAGING_BINARY_DIR}/texts.changelog.Debian" @ONLY)
set(PELORIN_COMPRESSED_DOCS)
foreach(doc pelorin.6 changelog.Debian texts.changelog.Debian)
  set(doc "${PELORIN_PACKAGING_BINARY_DIR}/${doc}")
  add_custom_command(OUTPUT "${doc}.gz" COMMAND gzip -9nkf "${doc}" DEPENDS "${doc}" VERBATIM)
  list(APPEND PELORIN_COMPRESSED_DOCS "${doc}.gz")
endforeach()
add_custom_target(pelorin_compressed_docs ALL DEPENDS ${PELORIN_COMPRESSED_DOCS})
add_dependencies(pelorin pelorin_compressed_docs)
install(FILES "${PELORIN_PACKAGING_BINARY_DIR}/pelorin.6.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT pelorin)
install(FILES "${PELORIN_PACKAGING_BINARY_DIR}/changelog.Debian.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
# What lintian is told to pass over, each with its reason.
install(FILES "${PELORIN_PACKAGING_DIR}/pelorin.lintian-overrides"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelorin
        COMPONENT debian EXCLUDE_FROM_ALL)

# The question texts: whatever .txt files assets/texts holds when the install
# runs, so a text added there needs no change here. The search finds them
# like any other text on the volume.
set(PELORIN_TEXTS_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/pelorin-texts")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/texts/"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pelorin/texts COMPONENT texts
        FILES_MATCHING PATTERN "*.txt")
install(FILES "${PELORIN_PACKAGING_DIR}/texts.copyright" DESTINATION ${PELORIN_TEXTS_DOCDIR}
        RENAME copyright COMPONENT texts)
install(FILES "${PELORIN_PACKAGING_BINARY_DIR}/texts.changelog.Debian.gz"
        DESTINATION ${PELORIN_TEXTS_DOCDIR} RENAME changelog.Debian.gz
        COMPONENT texts-debian EXCLUDE_FROM_ALL)
install(FILES "${PELORIN_PACKAGING_DIR}/texts.lintian-overrides"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelorin-texts
        COMPONENT texts-debian EXCLUDE_FROM_ALL)

# --- The Debian package: `cpack -G DEB` in the build folder ---
# CPack runs the preinstall target first; left depending on "all", it would
# build every test and benchmark just to package the game (and do so inside
# the package test). `make install` and `make package` build first instead.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME "pelorin")
set(CPACK_PACKAGE_VENDOR "Pelorin developers")
set(CPACK_PACKAGE_CONTACT "Pelorin developers <pelorin@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Two packages, one for each group of components: the game (pelorin) and its
# question texts (pelorin-texts), each with the files only its package
# carries (its changelog and lintian's overrides). Nothing else of the build
# goes in. The fields the two packages do not share are given for each
# (CPACK_DEBIAN_GAME_*, CPACK_DEBIAN_TEXTS_*) and never package-wide: CPack
# fills a package's missing field from the package-wide one.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL pelorin debian texts texts-debian)
set(CPACK_COMPONENT_PELORIN_GROUP game)
set(CPACK_COMPONENT_DEBIAN_GROUP game)
set(CPACK_COMPONENT_TEXTS_GROUP texts)
set(CPACK_COMPONENT_TEXTS-DEBIAN_GROUP texts)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
string(REGEX REPLACE "^.*-" "" CPACK_DEBIAN_PACKAGE_RELEASE "${PELORIN_DEBIAN_VERSION}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELORIN_WEB_ADDRESS}")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME "pelorin")
string(CONCAT CPACK_DEBIAN_GAME_DESCRIPTION
    "counting quiz with a Japanese interface\n"
    "Pelorin shows a text and one character taken from it; the player types how\n"
    "often the character occurs, and the game counts for itself, marks every\n"
    "occurrence with a running number and scores the answer. Ten questions make\n"
    "a game; each player keeps a high score and a saved game of their own.\n"
    "The texts are the .txt files found at start-up: the player's own, and\n"
    "those of pelorin-texts.")
# The libraries (Qt 6 Widgets, Gui and Core, the C and C++ run times) come
# from dpkg-shlibdeps; the xcb platform plugin and the JPEG reader of the
# About window's pictures ship in libqt6gui6. The font is what the game's
# Japanese face falls back to.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-ipafont-gothic")
# The help document and the web page open through xdg-open; with Qt's
# Wayland platform plugin the game runs natively on a Wayland desktop rather
# than through XWayland. Without the texts a new player has only what the
# system happens to hold, mostly English.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, pelorin-texts")

set(CPACK_DEBIAN_TEXTS_PACKAGE_NAME "pelorin-texts")
set(CPACK_DEBIAN_TEXTS_PACKAGE_ARCHITECTURE "all")
string(CONCAT CPACK_DEBIAN_TEXTS_DESCRIPTION
    "Japanese question texts for the counting quiz Pelorin\n"
    "Original texts written for Pelorin, in three grades a learner can tell\n"
    "by their file names: hiragana only; kana with the kanji of the first\n"
    "school grades; ordinary prose (essays, letters, a recipe, a short story,\n"
    "a dialogue). Some are in Shift_JIS, the rest in UTF-8. Pelorin finds them\n"
    "in /usr/share/pelorin/texts as it finds any text on the volume.")
set(CPACK_DEBIAN_TEXTS_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_TEXTS_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_TEXTS_PACKAGE_ENHANCES "pelorin")
include(CPack)

# The install layout and the package, checked by ctest.
if(BUILD_TESTING)
  find_program(PELORIN_PYTHON3 python3 REQUIRED)
  add_test(NAME install_layout
           COMMAND ${PELORIN_PYTHON3} "${PROJECT_SOURCE_DIR}/tests/install/install_layout_test.py"
                   --build "${PROJECT_BINARY_DIR}" --app-id ${PELORIN_APP_ID}
                   --source "${PROJECT_SOURCE_DIR}")
  add_test(NAME debian_package
           COMMAND ${PELORIN_PYTHON3} "${PROJECT_SOURCE_DIR}/tests/install/install_layout_test.py"
                   --build "${PROJECT_BINARY_DIR}" --app-id ${PELORIN_APP_ID}
                   --source "${PROJECT_SOURCE_DIR}" --package)
  set_tests_properties(install_layout debian_package PROPERTIES TIMEOUT 300)
endif()
