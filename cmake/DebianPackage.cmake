# `make package` (cpack) builds velmora_VERSION_ARCH.deb from what `cmake --install` installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Corvantis)
set(CPACK_PACKAGE_CONTACT "Corvantis <support@corvantis.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find and restore the files deleted from NTFS volumes")
set(CPACK_PACKAGE_DESCRIPTION [=[
Velmora reads an NTFS volume (a block device or a raw disk image) read-only,
lists the deleted files by their former folders, previews one and restores the
checked ones into a folder the user picks. It never writes to the volume it
reads. velmora is the window; velmora-cli does the same on a terminal.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # velmora_VERSION_ARCH.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.corvantis.example/velmora/)
# dpkg-shlibdeps finds the libraries the programs link; Qt's SVG plugin, which draws the
# icons, is loaded at run time and so named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# udisks2 lets the window read a disk the user may not open, after polkit asks; Qt's
# translations put its own dialogs in the chosen language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udisks2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
