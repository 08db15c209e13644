# The one place the version is written. The project takes it, the Debian
# package adds the revision, and ledravine_version_header() hands both to the
# program, its Windows resources and the checks.
set(LEDRAVINE_VERSION 1.1.14)
# The Debian revision of the package, also the fourth number of the Windows
# version resource.
set(LEDRAVINE_PACKAGE_RELEASE 16)

# ledravine_version_header(folder): writes ledravine_version.h into `folder`,
# plain #defines that C++ and the resource compiler both read.
function(ledravine_version_header folder)
  string(REPLACE "." "," numbers "${LEDRAVINE_VERSION}")
  set(LEDRAVINE_VERSION_NUMBERS "${numbers},${LEDRAVINE_PACKAGE_RELEASE}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ledravine_version.h.in ${folder}/ledravine_version.h @ONLY)
endfunction()
