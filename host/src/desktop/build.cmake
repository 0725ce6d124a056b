# The print dialog lives in GTK's Unix printing library.
pkg_check_modules(GTK_UNIX_PRINT REQUIRED IMPORTED_TARGET gtk+-unix-print-3.0)
target_link_libraries(plicora_host PUBLIC PkgConfig::GTK_UNIX_PRINT)

# Installing the program and its desktop files, and the Debian package.
include(${PROJECT_SOURCE_DIR}/packaging/install.cmake)

# The recent-documents list needs a display: its tests run again under Xvfb, where they must not
# skip.
add_test(NAME recent_documents_on_display
  COMMAND bash -c "command -v xvfb-run >/dev/null || exit 77; exec xvfb-run -a \"$0\" --gtest_filter='RecentDocumentsTest.*'"
    $<TARGET_FILE:plicora_host_tests>)
set_tests_properties(recent_documents_on_display PROPERTIES
  LABELS "gui;nosan" SKIP_RETURN_CODE 77 ENVIRONMENT PLICORA_REQUIRE_DISPLAY=1)
