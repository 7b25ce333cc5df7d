# Run by cpack after it has staged the install tree: adds the menu entry, icon and metainfo
# under /usr/share of the package. They stay out of the install rules, so that
# `cmake --install` lays out the program folder alone.
file(COPY "${CPACK_ORVANE_DESKTOP_SHARE}/" DESTINATION "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share")
