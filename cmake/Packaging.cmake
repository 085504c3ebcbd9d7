# The packages made from an installation with CPack: on Linux a Debian package
# (voidpin_<version>_amd64.deb), on Windows a zip (voidpin-<version>-win64.zip).
# scripts/package.sh builds both into dist/.
set(CPACK_PACKAGE_NAME voidpin)
set(CPACK_PACKAGE_VENDOR "The Voidpin developers")
set(CPACK_PACKAGE_VERSION ${VOIDPIN_VERSION_TEXT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "marks where a leaking Quake-family map is open")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME voidpin-${VOIDPIN_VERSION_TEXT}-win64)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOIDPIN_PACKAGE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION devel)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The libraries the programs link, as dpkg-shlibdeps finds them: Qt's come from the build.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # ...and what no library tells: the window's captions are laid out for Tahoma, which it
    # loads from Wine's fonts (ui/qt/Fonts.h).
    set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wine)
    # CPack puts the summary above this as the description's first line.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "When a map compiler of the Quake family finds that a map leaks, it writes a
leak trace beside the map. Voidpin reads the trace's first point and appends to
the map source a marker: a brush entity whose box is centred on that point,
with the texture, entity class, name and size chosen. Opened in the editor,
the marker shows where the leak starts.
.
The package holds voidpin, a small window that stays on top of the editor, and
voidpin-mark, the same marking for compile scripts.")
endif()

include(CPack)
