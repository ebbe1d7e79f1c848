# Writes the service worker of the site in SITE: its list of files and a version that is a hash of all of
# them, so that any change to the site makes the browsers fetch it anew.
#   cmake -DSITE=... -DTEMPLATE=.../sw.js.in -P site.cmake
file(GLOB files RELATIVE ${SITE} ${SITE}/* ${SITE}/host/*)  # the site's files and the page's scripts
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(hashes "")
set(list "'./'")
foreach(f ${files})
  if(IS_DIRECTORY ${SITE}/${f})
    continue()
  endif()
  file(MD5 ${SITE}/${f} h)
  string(APPEND hashes "${f}${h}")
  string(APPEND list ", './${f}'")
endforeach()
string(MD5 version "${hashes}")
string(SUBSTRING ${version} 0 12 TAROT_SITE_VERSION)
set(TAROT_SITE_FILES ${list})
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
