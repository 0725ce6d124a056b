# The print dialog lives in GTK's Unix printing library.
pkg_check_modules(GTK_UNIX_PRINT REQUIRED IMPORTED_TARGET gtk+-unix-print-3.0)
target_link_libraries(plicora_host PUBLIC PkgConfig::GTK_UNIX_PRINT)

# Installing the program and its desktop files, and the Debian package.
include(${PROJECT_SOURCE_DIR}/packaging/install.cmake)
